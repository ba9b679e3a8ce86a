#pragma once

#include <memory>

#include "ClientApi.h"
#include "FbConnection.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// The driver: hands out connections over one loaded client library.
class FbDriver : public db::Driver {
  public:
    explicit FbDriver(std::shared_ptr<const ClientApi> api) : api_(std::move(api)) {}
    std::unique_ptr<db::DriverConnection> createConnection() override {
        return std::make_unique<FbConnection>(api_);
    }

  private:
    std::shared_ptr<const ClientApi> api_;
};

}  // namespace plusitem::firebird
