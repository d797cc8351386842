// A report of found documents: each document's header, the context around its hits, and its
// footer, as HTML or plain text, into a file or a string.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/stringlist.h"

namespace tvxengine {

namespace detail {
class ServerCore;
struct ResultItem;
}  // namespace detail

// Output formats of ReportJob::SetOutputFormat (the converter's codes).
constexpr int kReportOutputText = 202;
constexpr int kReportOutputHtml = 226;

// Made by SearchResults::NewSearchReportJob from the list as it is then (later sorting of the
// results does not change it). Select items, set the texts, then Execute once.
//
// What a report holds, for each selected item in list order:
//   FileHeader, then one block per group of hits: ContextHeader and the context with each hit
//   between BeforeHit and AfterHit; then FileFooter.
// Context is counted in words or in paragraphs, whichever was set last (20 words when
// neither was set):
//   WordsOfContext(n)       the n words before and the n words after each hit;
//   ParagraphsOfContext(n)  the hit's paragraph and the n paragraphs before and after it
//                           (0: the hit's paragraph alone).
// Contexts that overlap or touch are one block. A paragraph ends at a blank line or a page
// end; a page ends at a form feed in the document's text (PDF pages, form feeds in text
// files). Only hits in the document's body have context; hits in its fields count in %%Hits%%.
//
// Markers, replaced in FileHeader, FileFooter and ContextHeader:
//   %%Hits%% the document's hit count, %%Filename%% its name without the folder,
//   %%Location%% its folder, %%Date%% its modification time ("YYYY-MM-DD HH:MM:SS", local),
//   %%Size%% its size in bytes (the SearchResults details _hitCount, _shortName, _location,
//   _date and _size), and in ContextHeader only: %%Page%% the page of the block's first hit
//   (1-based) and %%Paragraph%% that hit's paragraph within its page (1-based); both are empty
//   in the file header and footer.
//
// HTML output (the default) is one page: <html><head> with the UTF-8 charset, <body>, the
// report, </body></html>. The document's text and the marker values are escaped (& < >); a
// paragraph end inside a block becomes <P>; BeforeHit, AfterHit and the three headers are
// written as given. Text output is the report as plain text, page ends written as line ends.
//
// A job on which neither SelectItems nor SelectAll was called covers every item of the list
// (so a preview made without a selection shows the whole result list); once they were called,
// it covers what they selected, and a selection that holds no item gives a report with no
// document (and a line in Errors). A document that cannot be read again (a file gone
// or unreadable, a data source row that was not a file) gets its header and footer, no
// context, and a line in Errors; the report goes on with the next.
class ReportJob {
public:
    ReportJob(std::shared_ptr<detail::ServerCore> core, std::vector<detail::ResultItem> items);
    ~ReportJob();
    ReportJob(const ReportJob&) = delete;
    ReportJob& operator=(const ReportJob&) = delete;

    // Adds items `from` to `to` (0-based, both included) to the selection. The part of the
    // range outside the list is ignored; from > to selects nothing.
    void SelectItems(int from, int to);
    // Selects every item of the list.
    void SelectAll();
    // Number of items the report covers (every item when nothing was selected).
    int SelectedCount() const;

    void SetWordsOfContext(int n);
    void SetParagraphsOfContext(int n);
    int WordsOfContext() const { return byParagraphs_ ? 0 : context_; }
    int ParagraphsOfContext() const { return byParagraphs_ ? context_ : 0; }

    void SetBeforeHit(const std::string& v) { beforeHit_ = v; }
    void SetAfterHit(const std::string& v) { afterHit_ = v; }
    void SetContextHeader(const std::string& v) { contextHeader_ = v; }
    void SetFileHeader(const std::string& v) { fileHeader_ = v; }
    void SetFileFooter(const std::string& v) { fileFooter_ = v; }
    // kReportOutputHtml (226) or kReportOutputText (202); Execute refuses any other.
    void SetOutputFormat(int v) { outputFormat_ = v; }
    int OutputFormat() const { return outputFormat_; }
    // The file Execute writes when OutputToString is false; it is replaced atomically.
    void SetOutputFile(const std::string& v) { outputFile_ = v; }
    const std::string& OutputFile() const { return outputFile_; }
    // True: Execute writes OutputString instead of a file.
    void SetOutputToString(bool v) { outputToString_ = v; }
    // The most bytes OutputString holds (cut at a character boundary); 0 or less: no limit.
    void SetOutputStringMaxSize(int v) { outputStringMaxSize_ = v; }
    const std::string& OutputString() const { return outputString_; }

    // Writes the report. False (with Errors) when the output format is unknown or the output
    // file cannot be written; documents that cannot be read only add to Errors.
    bool Execute();
    // What the last Execute could not do, one line each.
    StringList Errors() const;

private:
    class Writer;

    std::shared_ptr<detail::ServerCore> core_;
    std::vector<detail::ResultItem> items_;
    std::vector<bool> selected_;
    bool selectionMade_ = false;
    int context_ = 20;
    bool byParagraphs_ = false;
    std::string beforeHit_;
    std::string afterHit_;
    std::string contextHeader_;
    std::string fileHeader_;
    std::string fileFooter_;
    int outputFormat_ = kReportOutputHtml;
    std::string outputFile_;
    bool outputToString_ = false;
    int outputStringMaxSize_ = 0;
    std::string outputString_;
    std::vector<std::string> errors_;
};

}  // namespace tvxengine
