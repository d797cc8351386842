/*
 * Builds the search form and carries data between its controls and the controller. Typing in the
 * request or changing certain options takes a snapshot through Fields() and replaces the word list
 * with the controller's answer. Search passes such a snapshot to StartSearch and starts the timer;
 * handlePoll then reports status until the controller says it is done, and either leaves the
 * dialog open or emits the results and closes it. The word list depends on an index that is opened
 * separately, during construction and when the index box loses focus, so opening comes before
 * refreshing. Closing ends in closeEvent, which can refuse.
 */
#include "quillon/app/csearchdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "plexor/app/qtentryguard.h"

using quillon::CSearchDialogController;
using quillon::SearchDialogFields;

namespace {

QPlainTextEdit* TextBox(const char* name, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Tab moves to the next control instead of entering the text; for the index box, that loss of
    // focus is also what reopens the index.
    box->setTabChangesFocus(true);
    return box;
}

// With a buddy set, a shortcut in the text, such as the S of "&Search Request", moves the focus to
// that control.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CSearchDialog::CSearchDialog(tvxengine::Server& engine, QWidget* owner)
    : QDialog(owner), controller_(engine) {
    setObjectName(QStringLiteral("frmSearchDialog"));
    setWindowTitle(QStringLiteral("Search"));
    // An accepted close deletes the dialog, so code that keeps a pointer to it needs a QPointer;
    // an ignored close leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    searchRequest_ = TextBox("SearchRequest", this);
    indexesToSearch_ = TextBox("IndexesToSearch", this);
    wordList_ = TextBox("WordList", this);
    wordList_->setReadOnly(true);
    wordList_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    // The counts in the list are lined up with spaces, so a fixed-width font must stand in where
    // Courier New is not installed.
    courier.setStyleHint(QFont::Monospace);
    courier.setFixedPitch(true);
    wordList_->setFont(courier);
    QPalette grey = wordList_->palette();
    // Base is the background of the text area; giving it the window's colour shows that the list
    // cannot be edited.
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    wordList_->setPalette(grey);

    fuzzySearch_ = AddCheckBox("FuzzySearchCB", QStringLiteral("Fuzzy Search"));
    fuzziness_ = new QSlider(Qt::Horizontal, this);
    fuzziness_->setObjectName(QStringLiteral("Fuzziness"));
    fuzziness_->setRange(0, 10);
    fuzziness_->setTickPosition(QSlider::TicksBelow);
    fuzzinessLabel_ = Label(QStringLiteral("Fuzziness: "), fuzziness_, this);
    fuzzinessLabel_->setObjectName(QStringLiteral("FuzzinessLabel"));
    stemming_ = AddCheckBox("StemmingCB", QStringLiteral("Stemming"));
    phonic_ = AddCheckBox("PhonicSearchCB", QStringLiteral("Phonic Search"));
    naturalLanguage_ = AddCheckBox("NaturalLanguageCB", QStringLiteral("Natural language"));
    synonyms_ = AddCheckBox("SynonymsCB", QStringLiteral("Synonym searching"));
    userSynonyms_ = AddCheckBox("UserSynonymsCB", QStringLiteral("User Synonyms"));
    wordNetSynonyms_ = AddCheckBox("WordNetSynonymsCB", QStringLiteral("WordNet Synonyms"));
    wordNetRelated_ = AddCheckBox("WordNetRelatedCB", QStringLiteral("WordNet Related Words"));
    regularExpression_ = AddCheckBox("RegularExpressionCB", QStringLiteral("Regular Expression"));
    showMatches_ = AddCheckBox("ShowMatches", QStringLiteral("Show matches in word list"));
    optimizeSearch_ = AddCheckBox("DelayDocInfoCB", QStringLiteral("Optimize search"));
    optimizeSearch_->setChecked(true);
    maxFilesToRetrieve_ = new QLineEdit(QStringLiteral("200"), this);
    maxFilesToRetrieve_->setObjectName(QStringLiteral("MaxFilesToRetrieve"));
    autoStopLimit_ = new QLineEdit(QStringLiteral("0"), this);
    autoStopLimit_->setObjectName(QStringLiteral("AutoStopLimit"));

    searchButton_ = new QPushButton(QStringLiteral("Search"), this);
    searchButton_->setObjectName(QStringLiteral("SearchButton"));
    // Enter in a one-line field presses Search; in the text boxes it starts a new line.
    searchButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    stopButton_ = new QPushButton(QStringLiteral("Stop Search"), this);
    stopButton_->setObjectName(QStringLiteral("StopButton"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label(QStringLiteral("&Search Request"), searchRequest_, this), 0, 0);
    layout->addWidget(searchRequest_, 1, 0);
    layout->addWidget(Label(QStringLiteral("Indexes to search"), indexesToSearch_, this), 2, 0);
    layout->addWidget(indexesToSearch_, 3, 0);
    layout->addWidget(wordList_, 0, 1, 4, 1);
    auto* options = new QGridLayout;
    QCheckBox* column1[] = {fuzzySearch_,       stemming_,    phonic_,        naturalLanguage_,
                            regularExpression_, showMatches_, optimizeSearch_};
    QCheckBox* column2[] = {synonyms_, userSynonyms_, wordNetSynonyms_, wordNetRelated_};
    int row = 0;
    for (QCheckBox* box : column1)
        options->addWidget(box, row++, 0);
    row = 0;
    for (QCheckBox* box : column2)
        options->addWidget(box, row++, 1);
    // The loop leaves row at 4, so the label goes to row 4 and the slider to row 5 of the second
    // column, beside Regular Expression and Show matches. Another box in column2 moves both down.
    options->addWidget(fuzzinessLabel_, row, 1);
    options->addWidget(fuzziness_, row + 1, 1);
    layout->addLayout(options, 4, 0, 1, 2);
    auto* numbers = new QGridLayout;
    numbers->addWidget(Label(QStringLiteral("Number of files to be returned in search results"),
                             maxFilesToRetrieve_, this),
                       0, 0);
    numbers->addWidget(maxFilesToRetrieve_, 0, 1);
    numbers->addWidget(Label(QStringLiteral("Abort search after this many files are retrieved"),
                             autoStopLimit_, this),
                       1, 0);
    numbers->addWidget(autoStopLimit_, 1, 1);
    layout->addLayout(numbers, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(searchButton_);
    buttons->addWidget(stopButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons, 6, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollMilliseconds);
    connect(pollTimer_, &QTimer::timeout, this, &CSearchDialog::handlePoll);
    connect(searchButton_, &QPushButton::clicked, this, &CSearchDialog::handleSearch);
    connect(stopButton_, &QPushButton::clicked, this, &CSearchDialog::handleStop);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(searchRequest_, &QPlainTextEdit::textChanged, this,
            &CSearchDialog::handleUpdateWordList);
    // The signal is clicked, not toggled, so setChecked in code does not refresh the list.
    for (QCheckBox* box : {fuzzySearch_, stemming_, synonyms_, showMatches_})
        connect(box, &QCheckBox::clicked, this, &CSearchDialog::handleUpdateWordList);
    connect(regularExpression_, &QCheckBox::clicked, this,
            &CSearchDialog::handleRegularExpressionClicked);
    connect(fuzziness_, &QSlider::valueChanged, this, &CSearchDialog::handleUpdateWordList);
    // A text box has no signal for losing the focus, so eventFilter watches for the event itself.
    indexesToSearch_->installEventFilter(this);

    // Load: the saved fields, the index opened for the word list, then the list.
    stopButton_->setEnabled(false);
    // Just the index list and the request are put back into the controls; the options start from
    // the values set above.
    const SearchDialogFields saved = CSearchDialogController::ReadSavedFields();
    indexesToSearch_->setPlainText(QString::fromStdString(saved.indexesToSearch));
    OpenWordListIndex();
    // Without the blocker, setPlainText would emit textChanged and build the list once more than
    // the direct call below does. It lasts until the constructor returns.
    const QSignalBlocker blocker(searchRequest_);
    searchRequest_->setPlainText(QString::fromStdString(saved.request));
    handleUpdateWordList();
}

CSearchDialog::~CSearchDialog() = default;

QCheckBox* CSearchDialog::AddCheckBox(const char* name, const QString& text) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Takes a fresh snapshot of the controls, shared by the word list, the search and the saving on
// close, so a new option has to be added here to reach them.
SearchDialogFields CSearchDialog::Fields() const {
    SearchDialogFields fields;
    fields.request = searchRequest_->toPlainText().toStdString();
    fields.indexesToSearch = indexesToSearch_->toPlainText().toStdString();
    fields.fuzzySearch = fuzzySearch_->isChecked();
    fields.fuzziness = fuzziness_->value();
    fields.stemming = stemming_->isChecked();
    fields.phonic = phonic_->isChecked();
    fields.naturalLanguage = naturalLanguage_->isChecked();
    fields.synonyms = synonyms_->isChecked();
    fields.userSynonyms = userSynonyms_->isChecked();
    fields.wordNetSynonyms = wordNetSynonyms_->isChecked();
    fields.wordNetRelated = wordNetRelated_->isChecked();
    fields.regularExpression = regularExpression_->isChecked();
    fields.showMatches = showMatches_->isChecked();
    fields.optimizeSearch = optimizeSearch_->isChecked();
    // Both limits go out as the typed text; no number is parsed in the dialog.
    fields.maxFilesToRetrieve = maxFilesToRetrieve_->text().toStdString();
    fields.autoStopLimit = autoStopLimit_->text().toStdString();
    return fields;
}

// The event is passed on to the base class in either case, so the text box still handles its own
// loss of focus.
bool CSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == indexesToSearch_ && event->type() == QEvent::FocusOut)
        GuardQtEntry("CSearchDialog::IndexesToSearch lost focus", [&] {
            // The index has to be opened first, or the refreshed list would still come from the
            // one opened before.
            OpenWordListIndex();
            handleUpdateWordList();
        });
    return QDialog::eventFilter(watched, event);
}

void CSearchDialog::OpenWordListIndex() {
    controller_.OpenWordListIndex(indexesToSearch_->toPlainText().toStdString());
}

void CSearchDialog::handleUpdateWordList() {
    GuardQtEntry("CSearchDialog::handleUpdateWordList", [&] {
        wordList_->setPlainText(QString::fromStdString(controller_.WordListText(Fields())));
    });
}

void CSearchDialog::handleRegularExpressionClicked() {
    GuardQtEntry("CSearchDialog::handleRegularExpressionClicked", [&] {
        // setChecked emits no clicked signal, so clearing the four boxes causes no refreshes of
        // its own, and the call below does it once with their final state. The slot runs on any
        // click of the box, whether it ticks or clears it.
        for (QCheckBox* box : {stemming_, phonic_, synonyms_, fuzzySearch_})
            box->setChecked(false);
        handleUpdateWordList();
    });
}

void CSearchDialog::SetSearching(bool searching) {
    stopButton_->setEnabled(searching);
    searchButton_->setEnabled(!searching);
    closeButton_->setEnabled(!searching);
}

void CSearchDialog::handleSearch() {
    GuardQtEntry("CSearchDialog::handleSearch", [&] {
        if (controller_.Searching())
            return;
        // If StartSearch throws, the lines below are skipped, and the buttons and the timer stay
        // as they were while idle.
        const std::string status = controller_.StartSearch(Fields());
        emit statusReported(QString::fromStdString(status));
        SetSearching(true);
        pollTimer_->start();
    });
}

// This just asks for a stop. The timer keeps polling, and handlePoll enables Search and Close
// again once the search has really ended; until then Stop stays disabled.
void CSearchDialog::handleStop() {
    GuardQtEntry("CSearchDialog::handleStop", [&] {
        controller_.RequestStop();
        stopButton_->setEnabled(false);
    });
}

void CSearchDialog::handlePoll() {
    GuardQtEntry("CSearchDialog::handlePoll", [&] {
        const CSearchDialogController::PollResult result = controller_.Poll(0);
        emit statusReported(QString::fromStdString(result.status));
        if (!result.done)
            return;
        // The timer stops before the results are handed over, so no further tick polls a search
        // that is already finished.
        pollTimer_->stop();
        SetSearching(false);
        // With nothing found the dialog stays open, ready for another request.
        if (!controller_.Found())
            return;
        std::string request;
        // TakeResults also fills in request, the text that goes out with the results.
        std::shared_ptr<tvxengine::SearchResults> results = controller_.TakeResults(request);
        emit resultsReady(std::move(results), QString::fromStdString(request));
        // Closing comes last, after the receivers have been given the results, because it leads to
        // the dialog's deletion.
        close();
    });
}

// QDialog's own closeEvent calls reject() on a visible dialog. The closeEvent below does not call
// the base version, so the two cannot call each other in a loop.
void CSearchDialog::reject() {
    close();
}

void CSearchDialog::closeEvent(QCloseEvent* event) {
    GuardQtEntry("CSearchDialog::closeEvent", [&] {
        // A refused close returns before anything is saved or released, so the word list keeps
        // working while the search runs.
        if (!controller_.CanClose()) {
            event->ignore();
            return;
        }
        CSearchDialogController::SaveFields(Fields());
        controller_.ReleaseWordList();
        event->accept();
    });
}
