// Writes small PDF files for the tests: pages of Helvetica text lines with a correct
// cross-reference table, optional document information, optionally a security handler whose
// password nobody knows, and optionally a damaged page tree.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace enginetest {

struct PdfInfo {
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
};

// One page: its lines from the top; an empty line leaves a gap of a few lines, which text
// extraction reads as the end of a paragraph.
using PdfPage = std::vector<std::string>;

class PdfWriter {
public:
    explicit PdfWriter(std::vector<PdfPage> pages) : pages_(std::move(pages)) {}
    PdfWriter& Info(PdfInfo info) {
        info_ = std::move(info);
        return *this;
    }
    // Adds a standard security handler with owner and user keys that fit no password.
    PdfWriter& Locked() {
        locked_ = true;
        return *this;
    }
    // Damage to the page tree: the root's /Count given as `count` ("-1", "(many)") instead of
    // the number of pages; its /Kids entry as `kids` ("/Kids 4 0 R", "" for none) instead of
    // the array of the pages.
    PdfWriter& Count(std::string count) {
        count_ = std::move(count);
        return *this;
    }
    PdfWriter& Kids(std::string kids) {
        kids_ = std::move(kids);
        kidsGiven_ = true;
        return *this;
    }
    // The fonts in the root of the page tree, which every page takes from it, instead of in
    // each page.
    PdfWriter& ResourcesInTheRoot() {
        resourcesInRoot_ = true;
        return *this;
    }

    std::string Write() const {
        std::vector<std::string> objects;  // object n is objects[n - 1]
        objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
        objects.push_back("");  // the page tree, filled in below
        objects.push_back(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
            "/Encoding /WinAnsiEncoding >>");
        std::string kids;
        for (const PdfPage& page : pages_) {
            const size_t pageObject = objects.size() + 1;
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
                              std::string(resourcesInRoot_ ? "" : kResources) + " /Contents " +
                              std::to_string(pageObject + 1) + " 0 R >>");
            const std::string content = Content(page);
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                              content + "\nendstream");
            kids += std::to_string(pageObject) + " 0 R ";
        }
        objects[1] = "<< /Type /Pages " + (kidsGiven_ ? kids_ : "/Kids [" + kids + "]") +
                     " /Count " + (count_.empty() ? std::to_string(pages_.size()) : count_) +
                     (resourcesInRoot_ ? std::string(" ") + kResources : std::string()) + " >>";
        std::string trailerExtra;
        if (!info_.title.empty() || !info_.author.empty() || !info_.subject.empty() ||
            !info_.keywords.empty()) {
            std::string dict = "<<";
            Entry(dict, "Title", info_.title);
            Entry(dict, "Author", info_.author);
            Entry(dict, "Subject", info_.subject);
            Entry(dict, "Keywords", info_.keywords);
            objects.push_back(dict + " >>");
            trailerExtra += " /Info " + std::to_string(objects.size()) + " 0 R";
        }
        if (locked_) {
            const std::string key(64, '7');
            objects.push_back("<< /Filter /Standard /V 1 /R 2 /O <" + key + "> /U <" + key +
                              "> /P -4 >>");
            trailerExtra += " /Encrypt " + std::to_string(objects.size()) +
                            " 0 R /ID [<0123456789abcdef0123456789abcdef> "
                            "<0123456789abcdef0123456789abcdef>]";
        }
        std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < objects.size(); ++i) {
            offsets.push_back(out.size());
            out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            char line[32];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
               trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return out;
    }

private:
    // A PDF literal string in the font's Windows-1252 encoding, from UTF-8 text of Latin-1
    // characters: ( ) and \ escaped.
    static std::string Literal(const std::string& text) {
        std::string out = "(";
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '(' || c == ')' || c == '\\') {
                out += '\\';
            }
            if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
                const auto next = static_cast<unsigned char>(text[++i]);
                out += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + ")";
    }
    static void Entry(std::string& dict, const char* name, const std::string& value) {
        if (!value.empty()) {
            dict += std::string(" /") + name + " " + Literal(value);
        }
    }
    static std::string Content(const PdfPage& page) {
        std::string out = "BT\n/F1 12 Tf\n14 TL\n72 740 Td\n";
        for (const std::string& line : page) {
            if (line.empty()) {
                out += "0 -30 Td\n";
            } else {
                out += Literal(line) + " Tj\nT*\n";
            }
        }
        return out + "ET";
    }

    static constexpr const char* kResources = "/Resources << /Font << /F1 3 0 R >> >>";

    std::vector<PdfPage> pages_;
    PdfInfo info_;
    bool locked_ = false;
    std::string count_;
    std::string kids_;
    bool kidsGiven_ = false;
    bool resourcesInRoot_ = false;
};

}  // namespace enginetest
