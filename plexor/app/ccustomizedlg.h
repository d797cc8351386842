// CCustomizeDlg: the "Customize" sheet (command 35001): the commands, and the "Standard"
// toolbar's buttons to change.
//
// The "Commands" page lists categories on the left: one per menu of the page-window menu bar
// (File, Edit, View, Window, Help), "All Commands", "Built-in Menus" (the menus themselves)
// and "New Menu"; in the middle the commands of the chosen category; on the right the
// toolbar's buttons, which Add, Remove, Move Up, Move Down, Add Separator and Reset change.
// Only commands can go onto the toolbar; menus and "New Menu" are listed but not added. The
// "Options" page holds large icons and screen tips. Nothing changes until OK; the caller reads
// toolbarCommands() and options() then.
//
// Object names: "Categories", "Commands", "ToolbarButtons", "AddButton", "RemoveButton",
// "MoveUpButton", "MoveDownButton", "SeparatorButton", "ResetButton", "LargeIcons",
// "ScreenTips", "IDOK", "IDCANCEL".
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;

class CCustomizeDlg : public QDialog {
    Q_OBJECT
public:
    // One entry of the categories list: commands that may go onto the toolbar, or names of
    // menus (Built-in Menus, New Menu) that are only listed.
    struct Category {
        QString name;
        QList<int> commands;
        QStringList menus;
    };

    // `actions` gives each command's text and icon; `toolbar` and `defaults` are command
    // numbers with 0 for a separator; `options` holds CommandBarsState option bits.
    CCustomizeDlg(const QList<Category>& categories, const QHash<int, QAction*>& actions,
                  const QList<int>& toolbar, const QList<int>& defaults, int options,
                  QWidget* parent = nullptr);

    QList<int> toolbarCommands() const;
    int options() const;

private slots:
    void handleCategoryChanged(int row);
    void handleAdd();
    void handleRemove();
    void handleMove(int step);
    void handleAddSeparator();
    void handleReset();
    void updateButtons();

private:
    QWidget* createCommandsPage();
    QWidget* createOptionsPage(int options);
    void fillToolbar(const QList<int>& commands);
    // Inserts a toolbar entry below the current one (or at the end).
    void insertToolbarEntry(int command);

    QList<Category> categories_;
    QHash<int, QAction*> actions_;
    QList<int> defaults_;
    int otherOptions_ = 0;
    QListWidget* categoryList_ = nullptr;
    QListWidget* commandList_ = nullptr;
    QListWidget* toolbarList_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* upButton_ = nullptr;
    QPushButton* downButton_ = nullptr;
    QCheckBox* largeIcons_ = nullptr;
    QCheckBox* screenTips_ = nullptr;
};
