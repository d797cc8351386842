// A program's own supply of documents to index (IndexJob::SetDataSourceToIndex).
#pragma once

#include <ctime>
#include <string>

namespace tvxengine {

// The index job calls Rewind once, then GetNextDoc until it returns -1. After each 0 it reads
// the document properties; after indexing the document it writes DocId, DocWordCount and
// DocTypeId. A source that is also an IndexDataSourceError has its error, when the -1 came from
// one, put into the job's Errors. A document is the file DocName when DocIsFile is true, else
// the text DocText.
// DocFields holds custom fields as "name<TAB>value<TAB>..."; a name beginning with "*" is
// stored and its value indexed, but the name cannot be searched with "contains".
class IndexDataSource {
public:
    virtual ~IndexDataSource() = default;

    // Back to the first document; 0 on success.
    virtual int Rewind() { return 0; }
    // 0 when the properties hold the next document, -1 when there are no more.
    virtual int GetNextDoc() { return -1; }

    const std::string& DocName() const { return docName_; }
    void SetDocName(const std::string& v) { docName_ = v; }
    const std::string& DocDisplayName() const { return docDisplayName_; }
    void SetDocDisplayName(const std::string& v) { docDisplayName_ = v; }
    std::time_t DocModifiedDate() const { return docModifiedDate_; }
    void SetDocModifiedDate(std::time_t v) { docModifiedDate_ = v; }
    std::time_t DocCreatedDate() const { return docCreatedDate_; }
    void SetDocCreatedDate(std::time_t v) { docCreatedDate_ = v; }
    const std::string& DocText() const { return docText_; }
    void SetDocText(const std::string& v) { docText_ = v; }
    const std::string& DocFields() const { return docFields_; }
    void SetDocFields(const std::string& v) { docFields_ = v; }
    bool DocIsFile() const { return docIsFile_; }
    void SetDocIsFile(bool v) { docIsFile_ = v; }
    long DocId() const { return docId_; }
    void SetDocId(long v) { docId_ = v; }
    long DocWordCount() const { return docWordCount_; }
    void SetDocWordCount(long v) { docWordCount_ = v; }
    long DocTypeId() const { return docTypeId_; }
    void SetDocTypeId(long v) { docTypeId_ = v; }

private:
    std::string docName_;
    std::string docDisplayName_;
    std::time_t docModifiedDate_ = 0;
    std::time_t docCreatedDate_ = 0;
    std::string docText_;
    std::string docFields_;
    bool docIsFile_ = false;
    long docId_ = 0;
    long docWordCount_ = 0;
    long docTypeId_ = 0;
};

}  // namespace tvxengine
