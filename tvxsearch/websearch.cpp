/*
 * Answers one request by trying the reply cache before the search. The form is read first, then
 * the index is resolved and its stamp taken; form key, folder and stamp together decide whether a
 * kept reply still holds. A new reply is stored after the search under that same earlier stamp.
 */
#include "tvxsearch/websearch.h"

#include "tvxsearch/cgi.h"
#include "tvxsearch/indexroot.h"

namespace tvxsearch {

namespace {

// What makes one request's reply: its form, from the query string and a url-encoded body
// (the path is not read; a HEAD is answered as a GET).
std::string cacheKey(const std::string& method, const std::string& target,
                     const std::string& contentType, const std::string& body) {
    const size_t question = target.find('?');
    std::string key = question == std::string::npos ? std::string() : target.substr(question + 1);
    // The newline keeps query and body apart: query "a=1" with body "b=2" differs from query
    // "a=1b=2".
    if (method == "POST" && contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
        key += '\n';
        key += body;
    }
    return key;
}

}  // namespace

WebSearch::WebSearch(ServiceSettings settings, size_t cachedReplies, size_t cachedReplyBytes)
    : service_(std::move(settings)), cache_(cachedReplies, cachedReplyBytes) {}

Reply WebSearch::answer(const std::string& method, const std::string& target,
                        const std::string& contentType, const std::string& body,
                        const std::function<bool()>& clientGone) {
    FormFields form;
    Reply reply;
    if (!readHttpForm(method, target, contentType, body, form, reply)) {
        return reply;
    }
    if (form.Get("cmd", "search") != "search") {
        return service_.answer(form, clientGone);
    }
    SearchIndex index;
    if (!service_.indexOf(form, index, reply)) {
        return reply;
    }
    const std::string stamp = indexStamp(index.folder);
    const std::string key = cacheKey(method, target, contentType, body);
    // An empty stamp means no lookup and no storing. The folder is matched too, because the key
    // holds just the form's text, which may come to name another folder.
    if (!stamp.empty() && cache_.find(key, index.folder, stamp, reply)) {
        return reply;
    }
    reply = service_.answer(form, index, clientGone);
    if (reply.repeatable && !stamp.empty() && !(clientGone && clientGone()) &&
        indexStamp(index.folder) == stamp) {
        cache_.store(key, index.folder, stamp, reply);
    }
    return reply;
}

}  // namespace tvxsearch
