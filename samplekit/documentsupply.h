// DocumentSupply: what a sample program's index window asks of the data source that feeds its
// run (a folder's files, a database's rows), so that its IndexRunGuard can tell a supply that
// ran out from one that broke off, and one that gave nothing.
#pragma once

#include <string>

namespace samplekit {

class DocumentSupply {
public:
    virtual ~DocumentSupply() = default;

    // The supply has said there are no more documents since it was last rewound.
    virtual bool Ended() const = 0;
    // Why it ended on an error ("Cannot read "/d/b.txt": No such file or directory"); empty
    // when it ran out or has not ended.
    virtual const std::string& ReadError() const = 0;
    // Documents handed out since it was last rewound.
    virtual long long DocumentsGiven() const = 0;
};

}  // namespace samplekit
