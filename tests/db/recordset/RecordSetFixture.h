#pragma once

// A generic client record set over a table of a fresh embedded database: the query, the
// provider, the record set with a data source, and the statements the connection executed.

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/DataSetProvider.h"
#include "plusitem/db/DataSource.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/SqlQuery.h"

namespace plusitem::test {

// A statement as the connection sent it: its text, then its parameters.
inline std::string describe(const std::string& sql, const std::vector<db::Value>& params) {
    std::ostringstream s;
    s << sql;
    for (const auto& p : params) {
        s << " | ";
        if (p.isNull()) {
            s << "NULL";
        } else if (p.isText()) {
            s << "'" << p.bytes() << "'";
        } else if (p.isReal()) {
            s << p.realValue();
        } else if (p.isInteger()) {
            s << p.integerValue().raw;
        }
    }
    return s.str();
}

class RecordSet {
  public:
    // schema: extra tables; rows: statements run through the other user's link.
    RecordSet(const std::string& name, const std::string& schema,
              const std::vector<std::string>& rows, const std::string& commandText)
        : db_(name, schema),
          config_(name),
          connection_("SQLConnection1", "Tovrel", standardLocator(config_, db_.path())),
          query("SQL_Rows", &connection_),
          provider("DSP_Rows", &query),
          cds("CDS_Rows"),
          source("DataSource1") {
        DirectLink setup(db_.path());
        for (const auto& sql : rows) {
            setup.exec(sql);
        }
        query.setCommandText(commandText);
        cds.setProviderName("DSP_Rows");
        cds.setProviderLookup(
            [this](const std::string& n) { return n == provider.name() ? &provider : nullptr; });
        source.setDataSet(&cds);
        connection_.setTraceHandler(
            [this](const std::string& sql, const std::vector<db::Value>& params) {
                if (sql.rfind("select", 0) != 0) {
                    writes.push_back(describe(sql, params));
                }
            });
    }

    static db::ConfigLocator standardLocator(const TestConfig& config, const std::string& path) {
        config.writeStandard(path);
        return config.locator();
    }

    db::SqlConnection& connection() { return connection_; }
    const std::string& path() const { return db_.path(); }

  private:
    TestDatabase db_;
    TestConfig config_;
    db::SqlConnection connection_;

  public:
    db::SqlQuery query;
    db::DataSetProvider provider;
    db::ClientDataSet cds;
    db::DataSource source;
    std::vector<std::string> writes;  // every statement but selects
};

}  // namespace plusitem::test
