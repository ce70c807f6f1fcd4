// A test suite whose tests share one in-process application and one browser
// client that has created, and so unlocked, a company. The template parameter
// gives every suite its own application.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_app.h"

namespace quilby::test {

template <class Suite>
class OpenCompanySuite : public ::testing::Test {
 protected:
  // From the suite's SetUpTestSuite.
  static void open_company(const std::string& name, const std::string& password) {
    app = std::make_unique<TestApp>();
    client = std::make_unique<Client>(app->client());
    ASSERT_EQ(app->create_company(*client, name, password).status, 302) << "creating " << name;
  }

  static void TearDownTestSuite() {
    client.reset();
    app.reset();
  }

  static inline std::unique_ptr<TestApp> app;
  static inline std::unique_ptr<Client> client;
};

}  // namespace quilby::test
