/*
 * Builds the search window by hand, copies its controls into a new engine job and runs that job
 * inside the click handler, so the window reacts during a run because CheckForAbort pumps the
 * event loop. While the job runs it calls back into the dialog: the hit callbacks store their
 * strings, and the found callbacks join these with the document to fill the list and the details.
 * ViewFile goes the other way and splits a list entry's text back into document and hits for a
 * converter. The searching_ flag spans the run and holds off a second search and closing.
 */
#include "morwen/app/searchdialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextCursor>
#include <QVBoxLayout>

#include "engine/fileconverter.h"
#include "engine/searchjob.h"
#include "engine/server.h"
#include "engine/wordlistbuilder.h"
#include "morwen/app/dialogparts.h"
#include "morwen/convertersettings.h"
#include "morwen/morwensettings.h"
#include "morwen/morwentext.h"
#include "samplekit/demotext.h"
#include "samplekit/privatetempfolder.h"

namespace morwen {

namespace {

// The words listed around the request's last word, on each side.
constexpr int kWordListRange = 5;
// SearchFlags bits every search of this dialog adds to the job's own.
constexpr int kAddedSearchFlags = 0x8900;
// The results-in-memory box fills an unlimited file count with this.
constexpr const char* kFilesInMemory = "256";

// fromStdString reads the bytes as UTF-8, and toStdString writes UTF-8 on the way back, so text
// keeps its characters in both directions.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The widgets are created without a parent; the layouts installed on the dialog make it their
// parent, which then deletes them. That is why the members are plain pointers. The order at the
// end matters: connections, word list builder, index, and the request last.
SearchDialog::SearchDialog(tvxengine::Server& engine, samplekit::PrivateTempFolder& viewFolder,
                           FileOpener opener, QWidget* parent)
    : QDialog(parent), engine_(engine), viewFolder_(viewFolder), opener_(std::move(opener)) {
    setObjectName(QStringLiteral("SearchDialog"));
    setWindowTitle(QStringLiteral("Search"));

    searchRequest_ = Named(new QPlainTextEdit, "SearchRequest");
    searchRequest_->setMaximumHeight(fontMetrics().lineSpacing() * 4);
    wordList_ = Named(new QPlainTextEdit, "WordList");
    wordList_->setReadOnly(true);
    MakeGrey(wordList_);
    fuzzySearch_ = Named(new QCheckBox(QStringLiteral("Fuzzy Search")), "FuzzySearchCB");
    stemming_ = Named(new QCheckBox(QStringLiteral("Stemming")), "StemmingCB");
    phonicSearch_ = Named(new QCheckBox(QStringLiteral("Phonic Search")), "PhonicSearchCB");
    naturalLanguage_ =
        Named(new QCheckBox(QStringLiteral("Natural language")), "NaturalLanguageCB");
    synonyms_ = Named(new QCheckBox(QStringLiteral("Synonym searching")), "SynonymsCB");
    userSynonyms_ = Named(new QCheckBox(QStringLiteral("User Synonyms")), "UserSynonymsCB");
    wordNetSynonyms_ =
        Named(new QCheckBox(QStringLiteral("WordNet Synonyms")), "WordNetSynonymsCB");
    wordNetRelated_ =
        Named(new QCheckBox(QStringLiteral("WordNet Related Words")), "WordNetRelatedCB");
    // The slider's value reaches a job only when the fuzzy check box is ticked; see handleSearch.
    fuzziness_ = Named(new QSlider(Qt::Horizontal), "Fuzziness");
    fuzziness_->setRange(0, 10);
    indexesToSearch_ = Named(new QLineEdit, "IndexesToSearch");
    maxFilesToRetrieve_ = Named(new QLineEdit(QStringLiteral("0")), "MaxFilesToRetrieve");
    resultsInMemory_ =
        Named(new QCheckBox(QStringLiteral("Return results in memory")), "ResultsInMemoryCB");
    timeoutSeconds_ = Named(new QLineEdit(QStringLiteral("0")), "TimeoutSeconds");
    dirToSearch_ = Named(new QLineEdit, "DirToSearch");
    includeFilters_ = Named(new QLineEdit, "IncludeFilters");
    excludeFilters_ = Named(new QLineEdit, "ExcludeFilters");
    searchStatus_ = Named(new QPlainTextEdit, "SearchStatus");
    searchStatus_->setReadOnly(true);
    searchStatus_->setMaximumHeight(fontMetrics().lineSpacing() * 4);
    MakeGrey(searchStatus_);
    foundList_ = Named(new QListWidget, "FoundList");
    foundDetail_ = Named(new QPlainTextEdit, "FoundDetail");
    foundDetail_->setReadOnly(true);

    auto* checks = new QGridLayout;
    QCheckBox* const order[] = {fuzzySearch_, stemming_,     phonicSearch_,    naturalLanguage_,
                                synonyms_,    userSynonyms_, wordNetSynonyms_, wordNetRelated_};
    // Fills the grid column by column, four rows each: entry 5, userSynonyms_, goes to row 1 of
    // column 1.
    for (int i = 0; i < 8; ++i)
        checks->addWidget(order[i], i % 4, i / 4);
    checks->addWidget(fuzziness_, 4, 0, 1, 2);

    auto* form = new QFormLayout;
    AddLabelled(form, "Search request", searchRequest_);
    AddLabelled(form, "Words", wordList_);
    form->addRow(checks);
    AddLabelled(form, "Indexes to search", indexesToSearch_);
    AddLabelled(form, "Maximum Files to Retrieve (0 = unlimited)", maxFilesToRetrieve_);
    form->addRow(resultsInMemory_);
    AddLabelled(form, "Timeout seconds (0 = unlimited)", timeoutSeconds_);
    AddLabelled(form, "Directory to Search", dirToSearch_);
    AddLabelled(form, "Filename filters", includeFilters_);
    AddLabelled(form, "Exclude filters", excludeFilters_);
    AddLabelled(form, "Status", searchStatus_);

    auto* results = new QFormLayout;
    AddLabelled(results, "Files Retrieved (ReceiveFound)", foundList_);
    AddLabelled(results, "Details (ReceiveFoundWithDetails)", foundDetail_);

    searchButton_ = Named(new QPushButton(QStringLiteral("Search")), "SearchButton");
    searchButton_->setDefault(true);
    closeButton_ = Named(new QPushButton(QStringLiteral("Close")), "CloseButton");
    stopButton_ = Named(new QPushButton(QStringLiteral("Stop Search")), "StopButton");
    // The view buttons stay enabled during a search and need no members; ViewFile itself copes
    // with an empty selection.
    auto* viewButton = Named(new QPushButton(QStringLiteral("View File")), "ViewButton");
    auto* viewAsHtml = Named(new QPushButton(QStringLiteral("View as HTML")), "ViewAsHtmlButton");
    auto* viewAsText = Named(new QPushButton(QStringLiteral("View as Text")), "ViewAsTextButton");
    auto* viewAsRtf = Named(new QPushButton(QStringLiteral("View as RTF")), "ViewAsRtfButton");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button :
         {searchButton_, stopButton_, viewButton, viewAsHtml, viewAsText, viewAsRtf})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(closeButton_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(results, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    resize(980, 640);

    connect(searchButton_, &QPushButton::clicked, this, &SearchDialog::handleSearch);
    connect(stopButton_, &QPushButton::clicked, this, &SearchDialog::handleStop);
    // QDialog turns a close into reject(), so this button, the window frame and Escape all pass
    // the same saving and the same check for a running search.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    connect(viewButton, &QPushButton::clicked, this, [this] { ViewFile(kViewAsHtml); });
    connect(viewAsHtml, &QPushButton::clicked, this, [this] { ViewFile(kViewAsHtml); });
    connect(viewAsText, &QPushButton::clicked, this, [this] { ViewFile(kViewAsText); });
    connect(viewAsRtf, &QPushButton::clicked, this, [this] { ViewFile(kViewAsRtf); });
    connect(foundList_, &QListWidget::itemDoubleClicked, this, [this] { ViewFile(kViewAsHtml); });
    connect(searchRequest_, &QPlainTextEdit::textChanged, this,
            &SearchDialog::handleRequestChanged);
    // clicked is sent for user clicks and not for setChecked, so setting the box from code leaves
    // the file count alone.
    connect(resultsInMemory_, &QCheckBox::clicked, this,
            &SearchDialog::handleResultsInMemoryClicked);
    // QLineEdit has no signal for losing focus without conditions on its content, so the dialog
    // watches the box's events itself.
    indexesToSearch_->installEventFilter(this);

    stopButton_->setEnabled(false);
    // The builder must exist and have its index open before the request is set below: setPlainText
    // sends textChanged, which calls handleRequestChanged, and that uses the builder at once.
    wordListBuilder_ = engine_.NewWordListBuilder();
    const SearchSettings saved = SearchSettings::Load();
    indexesToSearch_->setText(Text(saved.indexesToSearch));
    OpenWordListIndex();
    searchRequest_->setPlainText(Text(saved.request));
}

// Defined here because the unique_ptr members need the complete engine types to delete them, and
// the header only forward-declares these.
SearchDialog::~SearchDialog() = default;

// Reopens the word list's index when the user leaves the index box, not on each keystroke. The
// event is passed on afterwards, so the box still handles its own loss of focus.
bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == indexesToSearch_ && event->type() == QEvent::FocusOut)
        Guarded(this, [this] { OpenWordListIndex(); });
    return QDialog::eventFilter(watched, event);
}

// Closes the previous index first, so after a failed open the builder does not go on listing words
// from the old one. A result other than 0 means that the open failed.
void SearchDialog::OpenWordListIndex() {
    wordListBuilder_->CloseIndex();
    const std::string indexes = indexesToSearch_->text().toStdString();
    if (wordListBuilder_->OpenIndex(indexes) != 0)
        searchStatus_->setPlainText(QStringLiteral("WordListBuilder index not open"));
    else
        searchStatus_->setPlainText(Text("WordListBuilder index open: " + indexes));
}

// Runs on every change of the request. The lines are collected first and replace the box's text in
// one go, so a request without neighbouring words empties the box.
void SearchDialog::handleRequestChanged() {
    Guarded(this, [this] {
        wordListBuilder_->ListWords(searchRequest_->toPlainText().toStdString(), kWordListRange);
        std::string words;
        for (int i = 0; i < wordListBuilder_->Count(); ++i)
            words +=
                WordListLine(wordListBuilder_->GetNthWord(i), wordListBuilder_->GetNthWordCount(i));
        wordList_->setPlainText(Text(words));
    });
}

// The box has already changed state when clicked arrives, so isChecked() is the new state. Ticking
// it turns a count of 0 into 256, leaves 50 as it is, and unticking changes nothing.
void SearchDialog::handleResultsInMemoryClicked() {
    if (resultsInMemory_->isChecked() &&
        samplekit::LeadingWholeNumber(maxFilesToRetrieve_->text().toStdString()) == 0)
        maxFilesToRetrieve_->setText(QString::fromLatin1(kFilesInMemory));
}

void SearchDialog::handleSearch() {
    // The event loop runs inside Execute, so this slot can be reached again before the first call
    // returns; replacing searchJob_ then would destroy the job that is running.
    if (searching_)
        return;
    // Becomes true on the last line of the guarded body, so the outcome is read only from a job
    // whose Execute returned.
    bool ended = false;
    Guarded(this, [this, &ended] {
        // The job is a member because its errors and counts are read in a second guarded step
        // below; the previous search's job is dropped here.
        searchJob_ = engine_.NewSearchJob();
        // A stop from the last search stays set after it, and would end this one at its first
        // CheckForAbort.
        stopRequested_ = false;
        tvxengine::SearchJob& job = *searchJob_;
        job.SetRequest(searchRequest_->toPlainText().toStdString());
        if (fuzzySearch_->isChecked())
            job.SetFuzziness(fuzziness_->value());
        job.SetPhonic(phonicSearch_->isChecked());
        job.SetStemming(stemming_->isChecked());
        job.SetNaturalLanguage(naturalLanguage_->isChecked());
        job.SetSynonyms(synonyms_->isChecked());
        job.SetUserSynonyms(userSynonyms_->isChecked());
        job.SetWordNetSynonyms(wordNetSynonyms_->isChecked());
        job.SetWordNetRelated(wordNetRelated_->isChecked());
        job.SetIndexesToSearch(indexesToSearch_->text().toStdString());
        job.SetDirToSearch(dirToSearch_->text().toStdString());
        job.SetIncludeFilters(includeFilters_->text().toStdString());
        job.SetExcludeFilters(excludeFilters_->text().toStdString());
        job.SetOutputListName("search.lst");
        job.SetResultsInMemory(resultsInMemory_->isChecked());
        job.SetMaxFilesToRetrieve(
            samplekit::LeadingWholeNumber(maxFilesToRetrieve_->text().toStdString()));
        job.SetTimeoutSeconds(samplekit::LeadingWholeNumber(timeoutSeconds_->text().toStdString()));
        // The sum equals a bitwise or as long as the job's own flags hold none of the bits 0x8000,
        // 0x0800 and 0x0100.
        job.SetSearchFlags(job.SearchFlags() + kAddedSearchFlags);

        searchStatus_->setPlainText(QStringLiteral("Starting Search"));
        // The boxes and the counters that bound them are reset together; detailBytes_ left over
        // from an earlier run would shrink the room for this one's details.
        foundList_->clear();
        foundDetail_->clear();
        detailBytes_ = 0;
        detailFull_ = false;
        listFull_ = false;
        // The handler and the searching_ flag must be set before Execute, which calls back into
        // this dialog and lets user events in.
        job.SetStatusHandler(this);
        searching_ = true;
        stopButton_->setEnabled(true);
        closeButton_->setEnabled(false);
        // The callbacks let clicks through; a second search must not start inside this one.
        searchButton_->setEnabled(false);
        job.Execute();
        searchStatus_->setPlainText(QStringLiteral("Search Complete"));
        ended = true;
    });
    // Stands outside the guarded body, so the buttons come back even if that body ends early.
    searching_ = false;
    stopButton_->setEnabled(false);
    closeButton_->setEnabled(true);
    searchButton_->setEnabled(true);
    if (ended) {
        Guarded(this, [this] {
            searchStatus_->setPlainText(Text(SearchOutcomeText(
                searchJob_->Errors().Join(", "), searchJob_->FileCount(), searchJob_->HitCount())));
        });
    }
}

// Sets a flag and nothing more; the job learns of it when it next calls CheckForAbort.
void SearchDialog::handleStop() {
    stopRequested_ = true;
    stopButton_->setEnabled(false);
}

// Saves before it looks at searching_, so a refused close has saved too. The dialog then stays
// visible, and QDialog ignores the close event for that reason.
void SearchDialog::reject() {
    Guarded(this, [this] { SaveSettings(); });
    if (!searching_)
        QDialog::reject();
}

void SearchDialog::SaveSettings() const {
    SearchSettings{indexesToSearch_->text().toStdString(),
                   searchRequest_->toPlainText().toStdString()}
        .Save();
}

void SearchDialog::ReceiveSearching(const std::string& what) {
    searchStatus_->setPlainText(Text(SearchingStatusText(what)));
}

// Kept until ReceiveFound, which has no hit positions among its arguments. The job therefore has
// to report a document's hits before the document.
void SearchDialog::ReceiveHits(const std::string& hits) {
    lastHits_ = hits;
}

// Kept in the same way for ReceiveFoundWithDetail, which puts the counts into the document's
// block.
void SearchDialog::ReceiveHitCountByWord(const std::string& counts) {
    lastHitCountsByWord_ = counts;
}

// The hits shown come from lastHits_, not from the count. The status follows each document even
// when the list is full.
void SearchDialog::ReceiveFound(const std::string& what, int hitCount) {
    (void)hitCount;
    searchStatus_->setPlainText(Text(FoundStatusText(what, lastHits_)));
    if (listFull_)
        return;
    if (foundList_->count() >= kMaxFoundEntries) {
        // The note is an item of its own; viewing it finds no document.
        foundList_->addItem(Text(FoundListFullText()));
        // Without the flag the note would be added again for every further document, since the
        // list's count stays above the bound.
        listFull_ = true;
        return;
    }
    foundList_->addItem(Text(FoundEntryText(what, lastHits_)));
}

void SearchDialog::ReceiveFoundWithDetail(const std::string& detail) {
    if (detailFull_)
        return;
    std::string block = FoundDetailText(detail, lastHitCountsByWord_);
    // Compared by subtraction, which cannot wrap: until detailFull_ is set, detailBytes_ is at
    // most the bound. With 100 bytes left a block of 100 is written, and one of 101 gives way to
    // the note.
    if (block.size() > kMaxFoundDetailBytes - detailBytes_) {
        block = FoundDetailFullText();
        detailFull_ = true;
    }
    detailBytes_ += block.size();
    // textCursor() returns a copy, so appending through it leaves the user's own cursor and
    // selection where they are and spares rewriting the whole text.
    QTextCursor end = foundDetail_->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(Text(block));
}

// Lets waiting clicks and repaints in first, so a click on Stop that is already queued counts in
// this very answer: -1 to stop, 0 to go on.
int SearchDialog::CheckForAbort() {
    QCoreApplication::processEvents();
    return stopRequested_ ? -1 : 0;
}

void SearchDialog::ViewFile(int format) {
    const QListWidgetItem* selected = foundList_->currentItem();
    // A list can have a current item that is not selected, so both are checked.
    if (selected == nullptr || !selected->isSelected())
        return;
    Guarded(this, [&] {
        const FoundEntry entry = SplitFoundEntry(selected->text().toStdString());
        const ConverterSettings settings = ConverterSettingsFor(format);
        const std::unique_ptr<tvxengine::FileConverter> converter = engine_.NewFileConverter();
        converter->SetBeforeHit(settings.beforeHit);
        converter->SetAfterHit(settings.afterHit);
        converter->SetHeader(settings.header);
        converter->SetFooter(settings.footer);
        converter->SetInputFile(entry.document);
        // Each view gets a new file, so one still open in a viewer from an earlier view is not
        // overwritten.
        const std::string output = viewFolder_.CreateNewFile(settings.extension);
        if (output.empty()) {
            ShowError(
                QStringLiteral("No file can be made for the converted document in the "
                               "temporary folder."));
            return;
        }
        converter->SetOutputFile(output);
        converter->SetOutputFormat(format);
        converter->SetHits(entry.hits);
        if (!converter->Execute()) {
            ShowError(Text(converter->Errors().Join(", ")));
            return;
        }
        // The opener is reached only after a conversion that succeeded; its false result is shown
        // with the path, so the user can still find the file.
        if (!opener_(output))
            ShowError(
                Text("Could not open " + output + " with the desktop's default application."));
    });
}

void SearchDialog::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("morwen"), text, QMessageBox::Ok, this);
    box.exec();
}

}  // namespace morwen
