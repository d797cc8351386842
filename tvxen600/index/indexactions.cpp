// The actions of an index job on its database.
#include <chrono>
#include <filesystem>
#include <functional>

#include "engine/indexdatasource.h"
#include "engine/indexdatasourceerror.h"
#include "engine/indexjob.h"
#include "engine/jobstatushandler.h"
#include "platform/asciitext.h"
#include "tvxen600/documents/documentreader.h"
#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/index/documentwords.h"
#include "tvxen600/index/folderwalk.h"
#include "tvxen600/index/indexcheck.h"
#include "tvxen600/index/indexfolder.h"
#include "tvxen600/index/indexlock.h"
#include "tvxen600/index/indexrun.h"
#include "tvxen600/index/keptext.h"
#include "tvxen600/index/termprefixes.h"
#include "tvxen600/search/rangecondition.h"
#include "tvxen600/support/namepattern.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

// Whole seconds since 1970, the form in which a record keeps a file's time; fractions are dropped,
// so AddFiles compares like with like. On failure it returns 0 and leaves the reason in `ec`.
long long modifiedSeconds(const fs::path& path, std::error_code& ec) {
    const auto stamp = fs::last_write_time(path, ec);
    if (ec) {
        return 0;
    }
    // The epoch of file_clock differs between platforms, so the stamp goes to the system clock
    // before it is counted.
    const auto sys = std::chrono::file_clock::to_sys(stamp);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

// Cuts `text` to at most `maxBytes` bytes without splitting a UTF-8 character. The byte at `end`
// is the first one dropped; while it is a continuation byte (10xxxxxx) the cut moves back to the
// start of its character. "aé" is 61 C3 A9: with maxBytes 2, A9 is a continuation byte, so `end`
// becomes 1, C3 stops the loop and "a" is returned.
std::string cutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

// Makes a word breaker for this one document; a run that indexes many passes its own to the other
// overload.
Xapian::Document buildDocument(const ParsedDocument& doc, DocRecord& record,
                               const EngineSettings& settings,
                               const std::vector<std::string>& storedPatterns) {
    return buildDocument(doc, record, settings, storedPatterns, WordBreaker(settings.breaker));
}

// Fills in the record's word count, title and stored fields and encodes the record into the
// document's data. The caller must have set name, type, size, modified and isFile before, since
// the id term, the values and the data are taken from them here.
Xapian::Document buildDocument(const ParsedDocument& doc, DocRecord& record,
                               const EngineSettings& settings,
                               const std::vector<std::string>& storedPatterns,
                               const WordBreaker& breaker) {
    Xapian::Document xdoc;
    // Words go straight into the document: a large one's words are never all held at once.
    std::vector<std::string> prefixes(doc.fields.size());
    // Each prefix is worked out once per field rather than once per word. A field with an empty
    // name or one that starts with '*' keeps an empty prefix, and its words are then posted only
    // without one.
    for (size_t f = 0; f < doc.fields.size(); ++f) {
        const std::string& name = doc.fields[f].first;
        if (!name.empty() && name[0] != '*') {
            prefixes[f] = fieldPrefix(name);
        }
    }
    long long bodyWords = 0;
    KeptTextBuilder kept(doc);
    // A negative `field` marks a word of the body, any other is an index into doc.fields. Every
    // word is posted under its plain term, so a search that names no field finds field words too.
    forEachDocumentWord(doc, breaker, [&](int field, Token&& token) {
        xdoc.add_posting(token.term, token.position);
        if (field < 0) {
            ++bodyWords;
            kept.BodyWord(token);
        } else if (!prefixes[static_cast<size_t>(field)].empty()) {
            // The same position as the plain term, but a count of 0: the word would otherwise
            // enter the document's length twice. checkIndex relies on this when it skips the
            // position check for words with no count.
            xdoc.add_posting(prefixes[static_cast<size_t>(field)] + token.term, token.position, 0);
        }
    });
    // Body words only, so this can be less than the length Xapian keeps, which includes the words
    // of fields.
    record.wordCount = bodyWords;
    record.title =
        doc.title.empty() ? leadingTitle(doc.text, settings.options.titleSize) : doc.title;
    // Title terms come from doc.title, not from record.title, so a title taken from the start of
    // the text is shown but gives no title terms of its own. They are added without positions.
    for (const Token& token : breaker.Break(doc.title, 1)) {
        xdoc.add_term(fieldPrefix("title") + token.term, 0);  // not counted in the length
    }
    for (size_t f = 0; f < doc.fields.size(); ++f) {
        const auto& [name, value] = doc.fields[f];
        const bool searchableName = !name.empty() && name[0] != '*';
        // The name without its leading '*'. A pattern may match either form, but the record keeps
        // the bare one: "*Path" is stored as "Path".
        const std::string bare = searchableName ? name : name.substr(1);
        for (const std::string& pattern : storedPatterns) {
            if (wildcardMatch(pattern, bare, true) || wildcardMatch(pattern, name, true)) {
                // A negative size limit counts as 0; cast to size_t as it is, it would become a
                // huge number and nothing would be cut.
                record.stored.emplace_back(
                    bare, cutUtf8(value, static_cast<size_t>(
                                             std::max(0, settings.options.maxStoredFieldSize))));
                // One match is enough: a field that fits several patterns is stored once.
                break;
            }
        }
    }
    // A boolean term adds nothing to the document's length. StoreOne finds the document to replace
    // by this term, so it must come from the name in its final form.
    xdoc.add_boolean_term(idTerm(record.name));
    // sortable_serialise gives strings whose byte order is the order of the numbers, which lets a
    // range be tested on the stored values directly.
    xdoc.add_value(kValueModified,
                   Xapian::sortable_serialise(static_cast<double>(record.modified)));
    xdoc.add_value(kValueSize, Xapian::sortable_serialise(static_cast<double>(record.size)));
    if (record.isFile) {
        xdoc.add_value(kValueKeptText, kept.Finish());
    }
    // Comes last because the record is encoded as it stands: word count, title and stored fields
    // set after this would be lost.
    xdoc.set_data(encodeDocRecord(record));
    return xdoc;
}

// Empties the index in place by deleting its documents. The posting list of the empty term runs
// over all documents; the ids are gathered first so that the list does not change while it is
// being walked.
void IndexRun::CreateEmpty() {
    std::vector<Xapian::docid> all;
    for (auto it = db_.postlist_begin(""); it != db_.postlist_end(""); ++it) {
        all.push_back(*it);
    }
    for (Xapian::docid id : all) {
        db_.delete_document(id);
    }
    UpdateCounts();
}

// Copies the documents of each source index into this one, with names rewritten to suit this
// index. An error in one source is reported and the next source is tried; what was copied before
// the error stays.
void IndexRun::Merge() {
    Step(kStepMergingIndexes);
    const std::vector<std::string> sources =
        splitPathList(request_.indexesToMerge, settings_->options.separator);
    for (const std::string& source : sources) {
        // A name met again within one source (rows of a data source) adds a document; a name
        // met in an earlier source is replaced, as when the file is indexed again.
        std::unordered_set<std::string> mergedNames;
        try {
            Xapian::Database src = openIndexForReading(source);
            const Xapian::doccount total = src.get_doccount();
            Xapian::doccount done = 0;
            for (auto it = src.postlist_begin(""); it != src.postlist_end(""); ++it) {
                // An abort ends the whole merge, the sources still to come included, and keeps the
                // documents copied so far.
                if (CheckAbort() != 0) {
                    return;
                }
                Xapian::Document d = src.get_document(*it);
                DocRecord record;
                // Without a record there is no name to make an id term from, so the document is
                // passed over.
                if (!decodeDocRecord(d.get_data(), record)) {
                    continue;
                }
                // Taken before the name changes, since it is the term that the source's document
                // carries.
                const std::string oldId = idTerm(record.name);
                // Names in a remote index are those of the machine that serves it.
                if (record.relative && !isRemoteIndex(source)) {
                    // A relative name has meaning only together with the index it came from, so it
                    // is resolved against the source before it is stored anew for this index.
                    record.name = ResolveName(record, source);
                    record.relative = false;
                }
                if (record.isFile) {
                    // StoredName gives the form this index keeps. When it differs from the name
                    // passed in, the record is marked relative, the same rule as in BuildOne.
                    const std::string stored = StoredName(record.name);
                    record.relative = stored != record.name;
                    record.name = stored;
                }
                const std::string newId = idTerm(record.name);
                // The id term must follow the name. With the old term left in place, a later run
                // would not find this document under its new name and would add a second one.
                if (newId != oldId) {
                    d.remove_term(oldId);
                    d.add_boolean_term(newId);
                }
                d.set_data(encodeDocRecord(record));
                // The first document of a name in this source replaces all that the index holds
                // under that id; later ones are added beside it. If source A has two rows "r" and
                // source B has two, A's rows both go in, B's first row replaces both, and B's
                // second is added, which leaves B's two.
                if (mergedNames.insert(newId).second) {
                    db_.replace_document(newId, d);
                } else {
                    db_.add_document(d);
                }
                percentDone = static_cast<int>(++done * 100 / std::max<Xapian::doccount>(total, 1));
            }
            UpdateCounts();
        } catch (const Xapian::Error& e) {
            Report("Unable to merge index " + source + ": " + e.get_description());
        }
    }
}

// Removes the documents of files that are no longer on disk. Records that did not come from a file
// are kept, as there is nothing to look for. Stored names may be relative, so each is resolved
// against the index path before the test. Ids are gathered first and deleted afterwards, so that
// the term list is not changed during the walk.
void IndexRun::RemoveDeleted() {
    std::vector<Xapian::docid> gone;
    std::error_code ec;
    for (auto it = db_.allterms_begin(std::string(kIdTermPrefix));
         it != db_.allterms_end(std::string(kIdTermPrefix)); ++it) {
        auto post = db_.postlist_begin(*it);
        if (post == db_.postlist_end(*it)) {
            continue;
        }
        DocRecord record;
        if (decodeDocRecord(db_.get_document(*post).get_data(), record) && record.isFile &&
            !fs::exists(ResolveName(record, request_.indexPath), ec)) {
            gone.push_back(*post);
        }
    }
    for (Xapian::docid id : gone) {
        db_.delete_document(id);
    }
    UpdateCounts();
}

// Works in two passes. The walk lists the new and changed files and adds up their sizes; then the
// feeder prepares the listed files ahead while this thread takes the results one by one and stores
// them. Returns the code from CheckAbort when the job is stopped, otherwise 0, also when the
// folder is not found, which is only reported.
int IndexRun::AddFiles() {
    Step(kStepChecking);
    const std::vector<std::string> include = splitPatterns(request_.includeFilters);
    const std::vector<std::string> exclude = splitPatterns(request_.excludeFilters);
    std::error_code ec;
    // Canonical, so that the comparison in `enter` also holds when the walk reaches the index
    // folder by a link or another spelling of its path.
    const fs::path indexFolder = fs::weakly_canonical(request_.indexPath, ec);
    std::vector<FileEntry> todo;
    if (request_.toAddDir.empty() || !fs::is_directory(request_.toAddDir, ec)) {
        Report("Folder to index not found: " + request_.toAddDir);
        return 0;
    }
    // Absolute, so that the listed paths do not depend on the current directory, and without "."
    // and ".." parts: "/data/./docs/../mail" becomes "/data/mail".
    const fs::path root = fs::absolute(request_.toAddDir).lexically_normal();
    FolderWalkCalls calls;
    // Keeps the walk out of the index's own folder when that lies below the folder being indexed;
    // its database files would otherwise be listed as documents.
    calls.enter = [&indexFolder](const fs::path& folder) {
        std::error_code canonicalError;
        return fs::weakly_canonical(folder, canonicalError) != indexFolder;
    };
    calls.unreadable = [this](const fs::path& folder, const std::error_code& error) {
        Report("Unable to read the folder " + folder.string() + ": " + error.message());
    };
    calls.file = [&](const fs::directory_entry& entry) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) {
            return;
        }
        const std::string path = entry.path().string();
        if (!passesFilters(entry.path().filename().string(), path, include, exclude)) {
            return;
        }
        // Size and time are taken here, before the file is read, and go into the record through
        // FileEntry. If a later write changes either of them, the next run sees the difference and
        // indexes the file again.
        const long long size = static_cast<long long>(entry.file_size(entryError));
        const long long modified = modifiedSeconds(entry.path(), entryError);
        // Unchanged files (same size and modification time) are skipped.
        const std::string id = idTerm(StoredName(path));
        auto post = db_.postlist_begin(id);
        if (post != db_.postlist_end(id)) {
            DocRecord record;
            // A document whose record cannot be decoded counts as changed, so its file is indexed
            // again and replaces it.
            if (decodeDocRecord(db_.get_document(*post).get_data(), record) &&
                record.size == size && record.modified == modified) {
                return;
            }
        }
        todo.push_back(FileEntry{path, size, modified});
        bytesToIndex += size;
    };
    // The walk ends before anything is stored: the lookups above see the index as it was at the
    // start, and bytesToIndex is complete before the first percentage is worked out.
    walkFolder(root, calls);
    long long done = 0;
    // Files are read, parsed and broken into words a few ahead, on a second thread.
    DocumentFeeder feeder(
        todo.size(), [this, &todo](size_t i) { return PrepareFile(todo[i]); }, 8);
    for (const FileEntry& file : todo) {
        // Checked between files, so a document is stored whole or not at all, and those already
        // stored stay.
        if (const int stop = CheckAbort(); stop != 0) {
            return stop;
        }
        SetCurrent(file.path, "");
        statusCode = kStepIndexingFile;
        if (request_.handler != nullptr) {
            request_.handler->ReceiveFileInfo(file.path, 0);
        }
        PreparedFile prepared = feeder.Next();
        // Four outcomes: not read, refused with a reason, refused without one (passed over in
        // silence), and parsed. A parsed file is stored first, and any remark on it reported
        // afterwards.
        if (!prepared.read) {
            Report("Unable to read " + file.path + ": " + prepared.why);
        } else if (!prepared.parsed && !prepared.why.empty()) {
            Report("Not indexed " + file.path + ": " + prepared.why);
        } else if (prepared.parsed) {
            SetCurrent(file.path, docTypeName(prepared.type));
            Step(kStepStoringWords);
            StoreOne(prepared.record, prepared.document);
            if (!prepared.why.empty()) {
                Report(file.path + ": " + prepared.why);
            }
        }
        // Files that failed count too, so that the progress still ends at 100.
        bytesIndexed += file.size;
        done += file.size;
        // With 200 bytes to index and 50 done this gives 25. When all listed files are empty the
        // total is 0, and 100 is used instead of dividing by it.
        percentDone = bytesToIndex > 0 ? static_cast<int>(done * 100 / bytesToIndex) : 100;
        if (request_.handler != nullptr) {
            request_.handler->ReceiveFileInfo(file.path, 100);
            request_.handler->ReceiveProgress(percentDone);
        }
    }
    return 0;
}

// Reads, parses and builds the document for one file, ahead of the loop in AddFiles and on the
// feeder's thread. It therefore neither stores nor reports: what went wrong travels back in `why`,
// with `read` and `parsed` telling how far it got.
PreparedFile IndexRun::PrepareFile(const FileEntry& file) const {
    PreparedFile prepared;
    std::string bytes;
    if (!readDocumentFile(file.path, bytes, prepared.why)) {
        return prepared;
    }
    prepared.read = true;
    ParsedDocument doc;
    if (parseDocument(bytes, file.path, reading_.binaryFiles, reading_.xmlIgnoreTags, doc, nullptr,
                      &prepared.why)) {
        prepared.parsed = true;
        // For a parsed file `why` changes its meaning: no longer the reason for a refusal but the
        // parser's remark on a document that is indexed all the same.
        prepared.why = doc.problem;
        prepared.type = doc.type;
        prepared.record.size = file.size;
        prepared.record.modified = file.modified;
        prepared.document = BuildOne(file.path, doc, prepared.record);
    }
    return prepared;
}

// The step shared by PrepareFile and IndexOne. It settles name and type before buildDocument,
// which derives the id term and the data from them. Only names of files go through StoredName;
// others, such as names of data source rows, are kept as given.
Xapian::Document IndexRun::BuildOne(const std::string& name, const ParsedDocument& doc,
                                    DocRecord& record) const {
    record.name = record.isFile ? StoredName(name) : name;
    record.relative = record.name != name;
    record.type = doc.type;
    return buildDocument(doc, record, *settings_, storedPatterns_, *breaker_);
}

// Writes a built document, replacing what the index holds under the same name unless `alongside`
// is set. `record` must be the one the document was built from, or the id searched for would not
// be the one the document carries. lastDocId_ and lastWordCount_ are left for AddFromSource to
// hand back to its source.
void IndexRun::StoreOne(const DocRecord& record, Xapian::Document& document, bool alongside) {
    lastDocId_ = alongside ? db_.add_document(document)
                           : db_.replace_document(idTerm(record.name), document);
    lastWordCount_ = record.wordCount;
    UpdateCounts();
}

void IndexRun::IndexOne(const std::string& name, ParsedDocument& doc, DocRecord& record,
                        bool alongside) {
    Xapian::Document document = BuildOne(name, doc, record);
    StoreOne(record, document, alongside);
}

// Indexes what the data source yields, one document after another on this thread, until the source
// ends or the job is stopped. A row either names a file, which is read and parsed here, or brings
// its own text.
int IndexRun::AddFromSource() {
    IndexDataSource& source = *request_.dataSource;
    Step(kStepChecking);
    if (source.Rewind() != 0) {
        Report("The data source could not be rewound");
        return 0;
    }
    while (true) {
        if (const int stop = CheckAbort(); stop != 0) {
            return stop;
        }
        if (source.GetNextDoc() != 0) {
            // Any value but 0 ends the loop, whether the rows have run out or reading failed. A
            // source that also implements IndexDataSourceError can tell the two apart: a non-empty
            // text is reported.
            const auto* error = dynamic_cast<const IndexDataSourceError*>(&source);
            if (error != nullptr && !error->ReadError().empty()) {
                Report(error->ReadError());
            }
            break;
        }
        const std::string name = source.DocName();
        ParsedDocument doc;
        DocRecord record;
        record.isFile = source.DocIsFile();
        record.displayName = source.DocDisplayName();
        record.modified = static_cast<long long>(source.DocModifiedDate());
        SetCurrent(name, "");
        statusCode = kStepIndexingFile;
        if (request_.handler != nullptr) {
            request_.handler->ReceiveFileInfo(name, 0);
        }
        if (record.isFile) {
            std::string bytes;
            std::string why;
            if (!readDocumentFile(name, bytes, why)) {
                Report("Unable to read " + name + ": " + why);
                // Goes on to the next row; nothing is stored, and the source gets no document id
                // for this one.
                continue;
            }
            record.size = static_cast<long long>(bytes.size());
            if (!parseDocument(bytes, name, reading_.binaryFiles, reading_.xmlIgnoreTags, doc,
                               nullptr, &why)) {
                if (!why.empty()) {
                    Report("Not indexed " + name + ": " + why);
                }
                continue;
            }
        } else {
            // The text is taken as it is, without a parser, and its length in bytes stands for the
            // file size.
            doc.text = source.DocText();
            doc.type = kTypeData;
            record.size = static_cast<long long>(doc.text.size());
        }
        // Appended after the fields the parser found in a file, so both kinds are indexed and
        // stored alike.
        const auto fields = splitSourceFields(source.DocFields());
        doc.fields.insert(doc.fields.end(), fields.begin(), fields.end());
        SetCurrent(name, docTypeName(doc.type));
        Step(kStepStoringWords);
        // The first row of a name replaces what an earlier job stored under it, and later rows are
        // added beside it: of two rows "a", the first passes false for `alongside`, the second
        // true, and both stay.
        IndexOne(name, doc, record, !sourceNames_.insert(name).second);
        if (!doc.problem.empty()) {
            Report(name + ": " + doc.problem);
        }
        bytesIndexed += record.size;
        // Only valid after IndexOne, as StoreOne sets both members.
        source.SetDocId(static_cast<long>(lastDocId_));
        source.SetDocWordCount(static_cast<long>(lastWordCount_));
        source.SetDocTypeId(doc.type);
        if (request_.handler != nullptr) {
            request_.handler->ReceiveFileInfo(name, 100);
        }
    }
    return 0;
}

namespace {

// The one observer of the whole process, made on first use. Access to it is not synchronised, so
// it is to be set while no Compress runs.
std::function<void(CompressStep)>& compressStepObserver() {
    static std::function<void(CompressStep)> observer;
    return observer;
}

void reached(CompressStep step) {
    // Calling an empty std::function throws, and without an observer it is empty.
    if (compressStepObserver()) {
        compressStepObserver()(step);
    }
}

}  // namespace

void observeCompressSteps(std::function<void(CompressStep)> observer) {
    compressStepObserver() = std::move(observer);
}

// Every instant leaves a whole index in the folder or, between the two renames, in the previous
// copy (see indexfolder.h); the job started with the folder recovered, so what lies beside it now
// is remains. The job holds the index's write lock throughout, and Xapian's own write lock on the
// index is held until the copy has taken its place, which keeps out writers outside the engine.
void IndexRun::Compress(IndexLock& lock) {
    const std::string& path = request_.indexPath;
    const std::string copy = compactedCopyFolder(path);
    const std::string previous = previousCopyFolder(path);
    std::error_code ec;
    try {
        Xapian::WritableDatabase writers(path, Xapian::DB_OPEN);
        // Clears what an earlier compress may have left under this name before the new copy is
        // written.
        fs::remove_all(copy, ec);
        // Reads the index through a handle of its own, which sees only committed changes; what is
        // still pending in a writer would be missing from the copy.
        Xapian::Database(path).compact(copy, 0, static_cast<int>(kIndexBlockSize));
        reached(CompressStep::kCopied);
        // Locked before it takes the index's place, so that the index's name never leads to
        // an unlocked index while this job runs.
        std::string why;
        if (!lock.Extend(copy, why)) {
            Report("Unable to compress " + path + ": " + why);
            fs::remove_all(copy, ec);
            return;
        }
        // A folder cannot be renamed onto one that is not empty, so remains of the previous copy
        // have to go first.
        fs::remove_all(previous, ec);
        // This rename and the next use the throwing form, so that a failure of either reaches the
        // handler that puts the index back.
        fs::rename(path, previous);
        reached(CompressStep::kMovedAside);
        fs::rename(copy, path);
        reached(CompressStep::kReplaced);
        writers.close();
        // The old index goes only after the new one is in place. A failure is ignored here, since
        // recoverIndexFolder removes such remains before a later job.
        fs::remove_all(previous, ec);
    } catch (const Xapian::DatabaseLockError& e) {
        // Must stand before the handler for Xapian::Error, its base class, which would otherwise
        // catch it.
        Report("Index " + path + ": " + e.get_description());
    } catch (const Xapian::Error& e) {
        Report("Unable to compress " + path + ": " + e.get_description());
        fs::remove_all(copy, ec);
    } catch (const fs::filesystem_error& e) {
        Report("Unable to compress " + path + ": " + e.what());
        // True when the first rename succeeded and the second failed: the index then lies only in
        // the previous copy and is moved back. If the first one failed, the index never left its
        // place.
        if (!holdsIndex(path) && holdsIndex(previous)) {
            fs::rename(previous, path, ec);
        }
    }
}

// Opens `folder` for reading only and reports what checkIndex finds as a single message. The
// messages name the index path of the request, even when `folder` is a different one.
void IndexRun::Verify(const std::string& folder) {
    try {
        const Xapian::Database db(folder);
        // A job that only verifies reports the counts of the index it read.
        docsInIndex = db.get_doccount();
        wordsInIndex = static_cast<long long>(db.get_total_length());
        const std::vector<std::string> problems = checkIndex(db);
        if (!problems.empty()) {
            std::string text;
            for (const std::string& problem : problems) {
                text += (text.empty() ? "" : "; ") + problem;
            }
            Report("Index " + request_.indexPath + " has problems: " + text);
        }
    } catch (const Xapian::Error& e) {
        // A damaged table can make Xapian throw while opening or reading; that counts as a failed
        // verification and does not end the job with an exception.
        Report("Index " + request_.indexPath + " failed verification: " + e.get_description());
    }
}

}  // namespace tvxengine::detail
