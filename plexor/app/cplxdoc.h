// CplxDoc: the document behind one or more page windows.
//
// It holds nothing of a file: the program loads and saves nothing, so a document is only a
// title and a modified flag shared by its child frames. The child frames register themselves;
// when the last one goes, the document deletes itself (later, from the event loop).
#pragma once

#include <QObject>
#include <QString>

class CChildFrame;

class CplxDoc : public QObject {
    Q_OBJECT
public:
    explicit CplxDoc(QObject* parent = nullptr);
    ~CplxDoc() override;

    // The modified flag, read and written the framework's way (nothing ever sets it).
    virtual bool isModified() const { return modified_; }
    virtual void setModifiedFlag(bool modified) { modified_ = modified; }

    // The document title the frames show ("..." for about:blank, see CPlxViewController).
    QString title() const { return title_; }
    void setTitle(const QString& title);

    // Number of child frames that show this document.
    int frameCount() const { return frameCount_; }

signals:
    void titleChanged(const QString& title);

private:
    friend class CChildFrame;
    void attachFrame();
    // The last frame gone: the document deletes itself.
    void detachFrame();

    QString title_;
    bool modified_ = false;
    int frameCount_ = 0;
};
