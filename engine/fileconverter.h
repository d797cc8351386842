// Converts one document to text, RTF or HTML with its hits marked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/stringlist.h"

namespace tvxengine {

namespace detail {
class ServerCore;
}  // namespace detail

class SearchResults;

// FileConverter::OutputFormat values.
enum ConvertOutputFormat {
    kConvertToText = 202,
    kConvertToRtf = 212,
    kConvertToHtml = 226,
};

// Bits of FileConverter::ConvertFlags.
enum ConvertFlag {
    // An HTML document keeps its scripts: script elements, on... event attributes and
    // javascript: URLs (without this bit all three are removed).
    kConvertKeepScripts = 1,
    // HTML output gets the anchors a document window steps through hits with: "hit0" at the
    // top of the body and "hit_last" at the last hit (with hit n's own "hit" & n from the
    // markers, "hit_last" is where a window goes for the last hit). What a program passes to
    // show a found document in a window.
    kConvertHitAnchors = 2,
    // The fields are not shown after the body.
    kConvertNoFields = 4,
};

// One conversion: set the input, the hits and the output, then Execute once.
//
// The document is read as its index read it (the reading settings kept in the index named by
// DocIndexPath; without one, those of the options of the Server that made the converter, or the
// default options for a converter made directly), so Hits (word positions as
// SearchResults::DocHits gives them) fall on the same words.
//
// Hits are numbered 1 to n in position order. BeforeHit is written before each hit word and
// AfterHit after it, with the markers replaced: %%ThisHit%% by the hit's number, %%PrevHit%%
// by the previous hit's number (0 for hit 1: the top of the document, where a header's "hit0"
// anchor is), %%NextHit%% by the next hit's number (0 after hit n: back to the top).
// BeforeHit, AfterHit, Header and Footer are markup of the output format and written as given.
//
// Output formats:
// - 202 text: the document's text; Header first, then the text, the fields, Footer.
// - 212 RTF: "{\rtf1", Header, a line break, the text (\ { } escaped, line ends as \par, page
//   breaks as \page, other characters past ASCII as \uN? with N a signed 16-bit number, two
//   of them for a character past U+FFFF), the fields, Footer, "}".
// - 226 HTML (the default, also for any other value): an HTML document is written with its
//   own markup and the hits marked at their places; its scripts are removed unless
//   kConvertKeepScripts is set; "<meta charset="utf-8">" and, when BaseHref is set,
//   "<base href=...>" are put first in its head (the output is UTF-8 whatever the file was);
//   Header follows the body's start tag and Footer comes before its end tag. Any other
//   document is written as a page holding its text in a <pre> element with & < > escaped,
//   page breaks as <hr>.
// Fields (kConvertNoFields leaves them out) follow the body: the document's own fields (HTML
// meta fields, XML elements, PDF information) and then InputFields, one "name: value" line
// each with their hits marked; a name starting with "*" is shown without it.
// A hit word inside an HTML document's title is counted but not marked (a title holds no
// markup).
class FileConverter {
public:
    // A converter made by Server::NewFileConverter.
    explicit FileConverter(std::shared_ptr<detail::ServerCore> core);
    // A converter made without a Server: the default options, and the reading settings of the
    // index that DocIndexPath names.
    FileConverter();
    ~FileConverter();
    FileConverter(const FileConverter&) = delete;
    FileConverter& operator=(const FileConverter&) = delete;

    // The document file to convert.
    std::string InputFile() const { return inputFile_; }
    void SetInputFile(const std::string& path) { inputFile_ = path; }
    // Fields added after the file's own, as a data source hands them to an index job: name
    // TAB value TAB name TAB value ...; they take positions after the file's fields just as
    // when the document was indexed.
    std::string InputFields() const { return inputFields_; }
    void SetInputFields(const std::string& fields) { inputFields_ = fields; }
    // Takes InputFile, Hits and DocIndexPath from item `index` (0-based) of `results`, which
    // is left with that item selected. False (and nothing changed) when there is no such item.
    bool SetInputItem(SearchResults& results, int index);
    // The index the document was found in; empty for none.
    std::string DocIndexPath() const { return docIndexPath_; }
    void SetDocIndexPath(const std::string& path) { docIndexPath_ = path; }
    // Word positions to mark, blank-separated ("3 7 12").
    std::string Hits() const { return hits_; }
    void SetHits(const std::string& hits) { hits_ = hits; }

    std::string BeforeHit() const { return beforeHit_; }
    void SetBeforeHit(const std::string& text) { beforeHit_ = text; }
    std::string AfterHit() const { return afterHit_; }
    void SetAfterHit(const std::string& text) { afterHit_ = text; }
    std::string Header() const { return header_; }
    void SetHeader(const std::string& text) { header_ = text; }
    std::string Footer() const { return footer_; }
    void SetFooter(const std::string& text) { footer_ = text; }
    // The address relative links of an HTML output resolve against; empty for none.
    std::string BaseHref() const { return baseHref_; }
    void SetBaseHref(const std::string& href) { baseHref_ = href; }
    // ConvertFlag bits; unknown bits are ignored.
    int ConvertFlags() const { return convertFlags_; }
    void SetConvertFlags(int flags) { convertFlags_ = flags; }
    // ConvertOutputFormat; 0 (not set) and unknown values give HTML.
    int OutputFormat() const { return outputFormat_; }
    void SetOutputFormat(int format) { outputFormat_ = format; }

    // Where the output goes when OutputToString is false: the file is written beside it under
    // a temporary name and renamed over it, so an existing file is replaced only by a whole
    // new one.
    std::string OutputFile() const { return outputFile_; }
    void SetOutputFile(const std::string& path) { outputFile_ = path; }
    // Keep the output in OutputString instead of writing a file.
    bool OutputToString() const { return outputToString_; }
    void SetOutputToString(bool toString) { outputToString_ = toString; }
    // The most bytes OutputString keeps; a longer output is cut at the last whole UTF-8
    // character that fits. 0 (the default) or less keeps the whole output.
    int OutputStringMaxSize() const { return outputStringMaxSize_; }
    void SetOutputStringMaxSize(int bytes) { outputStringMaxSize_ = bytes; }
    // The output of the last Execute with OutputToString set.
    std::string OutputString() const { return outputString_; }

    // Converts. True when the output was made; Errors then may still name hit positions that
    // the document does not hold (the other hits are marked). False when the input cannot be
    // read or the output cannot be written, with the reason in Errors.
    bool Execute();
    // What the last Execute could not do.
    StringList Errors() const { return StringList(errors_); }

private:
    bool Convert();

    std::shared_ptr<detail::ServerCore> core_;
    std::string inputFile_;
    std::string inputFields_;
    std::string docIndexPath_;
    std::string hits_;
    std::string beforeHit_;
    std::string afterHit_;
    std::string header_;
    std::string footer_;
    std::string baseHref_;
    int convertFlags_ = 0;
    int outputFormat_ = 0;
    std::string outputFile_;
    bool outputToString_ = false;
    int outputStringMaxSize_ = 0;
    std::string outputString_;
    std::vector<std::string> errors_;
};

}  // namespace tvxengine
