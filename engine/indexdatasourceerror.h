// What a program's data source may also tell its index job: why its documents ended, when an
// error ended them. A class kept apart from IndexDataSource, so that sources built before it
// keep working with this engine.
#pragma once

#include <string>

namespace tvxengine {

// A data source that derives from IndexDataSource and from this class has, after the
// GetNextDoc that returned -1, its ReadError put into the job's Errors when it is not empty.
class IndexDataSourceError {
public:
    virtual ~IndexDataSourceError() = default;

    // Why the documents ended on an error ("The database file is damaged: ..."); empty when
    // they ran out.
    virtual const std::string& ReadError() const = 0;
};

}  // namespace tvxengine
