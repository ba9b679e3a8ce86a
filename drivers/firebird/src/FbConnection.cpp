/*
 * Prepares SQL inside the session's watch and wraps the resulting shared PreparedStatement in an
 * FbStatement, so cursors opened later can share the same handle.
 */
#include "FbConnection.h"

#include "FbStatement.h"
#include "PreparedStatement.h"

namespace plusitem::firebird {

std::unique_ptr<db::DriverStatement> FbConnection::prepare(const std::string& sql) {
    return session_->watch().run(0, [&]() -> std::unique_ptr<db::DriverStatement> {
        return std::make_unique<FbStatement>(std::make_shared<PreparedStatement>(session_, sql));
    });
}

}  // namespace plusitem::firebird
