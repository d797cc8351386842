// What velmora's data source tests share: the documents a source gives, a prompt that chooses
// a given database, and one real PostgreSQL server per test program with the sample loaded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "testsupport/postgresserver.h"
#include "velmora/app/sampleadodatasource.h"
#include "velmora/connectionchoice.h"

namespace velmoratest {

struct Document {
    std::string name;
    std::string text;
    std::string fields;
    bool operator==(const Document&) const = default;
    bool operator<(const Document& other) const {
        return std::tie(name, text, fields) < std::tie(other.name, other.text, other.fields);
    }
};

inline void PrintTo(const Document& document, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(document.name) << ", "
         << ::testing::PrintToString(document.text) << ", "
         << ::testing::PrintToString(document.fields) << "}";
}

// Every document of the source, in the order it gives them; a failure past `most`.
inline std::vector<Document> AllDocuments(SampleAdoDataSource& source, std::size_t most = 10000) {
    std::vector<Document> documents;
    EXPECT_EQ(source.Rewind(), 0);
    while (source.GetNextDoc() == 0) {
        documents.push_back({source.DocName(), source.DocText(), source.DocFields()});
        if (documents.size() > most) {
            ADD_FAILURE() << "the source does not end";
            break;
        }
    }
    return documents;
}

// The names of every document of the source, in order.
inline std::vector<std::string> DocumentNames(SampleAdoDataSource& source) {
    std::vector<std::string> names;
    for (const Document& document : AllDocuments(source))
        names.push_back(document.name);
    return names;
}

// The table part of a document name ("T#C=v" => "T").
inline std::string TableOf(const std::string& documentName) {
    return documentName.substr(0, documentName.find('#'));
}

inline ConnectionPrompt Choose(const velmora::ConnectionChoice& choice) {
    return
        [choice](const std::string&) { return std::optional<velmora::ConnectionChoice>(choice); };
}

inline velmora::ConnectionChoice SqliteFile(const std::filesystem::path& file) {
    velmora::ConnectionChoice choice;
    choice.sqliteFile = file.string();
    return choice;
}

inline std::string SourceFile(const char* relative) {
    return (std::filesystem::path(TOLVENIX_SOURCE_DIR) / relative).string();
}

// One PostgreSQL server for the whole program, with the sample loaded into "sample".
class PostgresSample {
public:
    static PostgresSample& Instance() {
        static PostgresSample sample;
        return sample;
    }
    const std::string& Error() const { return error_; }
    testsupport::PostgresServer& Server() { return server_; }
    velmora::ConnectionChoice Choice(
        const std::string& database = "sample",
        const std::string& user = testsupport::PostgresServer::kUser) const {
        velmora::ConnectionChoice choice;
        choice.kind = velmora::ConnectionChoice::Kind::kPostgres;
        choice.host = server_.SocketFolder();
        choice.port = server_.Port();
        choice.database = database;
        choice.user = user;
        return choice;
    }

private:
    PostgresSample() {
        error_ = server_.Start();
        if (error_.empty())
            error_ = server_.CreateDatabase("sample");
        if (error_.empty())
            error_ = server_.RunSqlFile("sample", SourceFile("samples/database/tables.sql"));
        if (error_.empty())
            error_ =
                server_.RunSqlFile("sample", SourceFile("samples/database/postgresql-only.sql"));
    }
    testsupport::PostgresServer server_;
    std::string error_;
};

}  // namespace velmoratest
