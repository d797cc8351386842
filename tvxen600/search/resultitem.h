// One found document as SearchResults keeps it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tvxen600/index/docrecord.h"

namespace tvxengine::detail {

struct HitReader;

struct ResultItem {
    std::string name;       // full name: a relative file name resolved against the index
    std::string indexPath;  // the index it was found in
    DocRecord record;
    std::vector<uint32_t> hits;  // word positions, ascending
    std::map<std::string, int> hitsByWord;
    double score = 0;
    // Set when the search left the hits to be read when asked for (see readHits).
    std::shared_ptr<HitReader> hitReader;
    uint32_t docId = 0;  // in the hit reader's database
};

// Reads the hits of `item` when they were left for later; does nothing otherwise.
void readHits(ResultItem& item);

// The detail item `name` of `item` ("_shortName", "_date", ... or a stored field, any case).
std::string detailItem(const ResultItem& item, const std::string& name);
// Every detail as "name=value" lines.
std::string detailText(const ResultItem& item);
// "3 7 12"
std::string hitsText(const std::vector<uint32_t>& hits);
// "apple:3 pear:1"
std::string hitsByWordText(const std::map<std::string, int>& counts);

}  // namespace tvxengine::detail
