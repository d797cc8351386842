#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <mutex>

#include "platform/asciitext.h"

namespace platform {

namespace {

std::mutex& codePageMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& overrideName() {
    static std::string name;
    return name;
}

bool isUtf8Name(const std::string& name) {
    return ascii::equalsIgnoringCase(name, "UTF-8") || ascii::equalsIgnoringCase(name, "UTF8");
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// Length of the UTF-8 sequence that starts with `lead`, or 0 for a byte that cannot start one.
size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// One iconv descriptor for one conversion, closed on scope exit.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as possible, appending to `out`. Returns 0 when all of it was
    // converted, else the errno of the stop (EILSEQ, EINVAL); `in` is advanced past what was
    // used.
    int convert(std::string_view& in, std::string& out) {
        char buffer[4096];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            size_t srcLeft = in.size();
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            int error = rc == static_cast<size_t>(-1) ? errno : 0;
            out.append(buffer, static_cast<size_t>(dst - buffer));
            in.remove_prefix(in.size() - srcLeft);
            if (error == E2BIG)
                continue;
            if (error != 0)
                return error;
        }
        // Flush any shift state.
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return 0;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string codePageName() {
    std::lock_guard<std::mutex> lock(codePageMutex());
    if (!overrideName().empty())
        return overrideName();
    const char* name = nl_langinfo(CODESET);
    return name && *name ? name : "ANSI_X3.4-1968";
}

bool setCodePage(const std::string& charset) {
    if (!charset.empty()) {
        iconv_t cd = iconv_open("UTF-8", charset.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv_close(cd);
    }
    std::lock_guard<std::mutex> lock(codePageMutex());
    overrideName() = charset;
    return true;
}

std::string codePageToUtf8(std::string_view text) {
    std::string name = codePageName();
    if (isAscii(text) || isUtf8Name(name))
        return std::string(text);
    Converter converter("UTF-8", name.c_str());
    std::string out;
    if (!converter.ok())
        return out;
    converter.convert(text, out);
    return out;
}

std::string utf8ToCodePage(std::string_view text) {
    std::string name = codePageName();
    if (isAscii(text) || isUtf8Name(name))
        return std::string(text);
    Converter converter(name.c_str(), "UTF-8");
    std::string out;
    if (!converter.ok())
        return out;
    while (!text.empty()) {
        if (converter.convert(text, out) != EILSEQ)
            break;
        // iconv stopped at a character: either the code page lacks it or it is not valid UTF-8.
        size_t length = utf8SequenceLength(static_cast<unsigned char>(text[0]));
        if (length == 0 || length > text.size())
            break;
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                return out;
        }
        out.push_back('$');
        text.remove_prefix(length);
    }
    return out;
}

bool windowsCodePageToUtf8(int number, std::string_view text, std::string& out) {
    out.clear();
    const std::string name = "CP" + std::to_string(number);
    Converter converter("UTF-8", name.c_str());
    if (number <= 0 || !converter.ok())
        return false;
    converter.convert(text, out);
    return true;
}

}  // namespace platform
