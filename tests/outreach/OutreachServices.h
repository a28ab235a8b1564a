#pragma once
// Services for the outreach tests: the recorded fake, with the arguments the
// outreach screens pass kept whole, the mail outcome left for the test to give,
// and an address opening that can fail or throw.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/AppFixture.h"
#include "support/FakeServices.h"

namespace testing_support {

class OutreachServices : public FakeServices {
 public:
  struct Shared {
    std::string subject, message;
    int imageWidth = 0, imageHeight = 0;
    int width = 0, height = 0;
  };
  struct Opened {
    std::string url, target;
  };
  enum class OpenOutcome { Opens, Refuses, Throws };

  bool genericShare = true;
  OpenOutcome openOutcome = OpenOutcome::Opens;
  std::vector<Shared> shares;
  std::vector<Opened> opened;
  std::function<void(rt::MailResult)> mailResult;
  int touchPointModes = 0;

  bool genericShareAvailable() const override { return shareOk && genericShare; }
  void share(const std::string& subject, const std::string& message, const rt::Image& image, int width,
             int height) override {
    FakeServices::share(subject, message, image, width, height);
    shares.push_back({subject, message, image.width, image.height, width, height});
  }
  void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                   std::function<void(rt::MailResult)> onResult) override {
    FakeServices::composeMail(to, subject, body, nullptr);
    mailResult = std::move(onResult);
  }
  bool openAddress(const std::string& url, const std::string& target) override {
    FakeServices::openAddress(url, target);
    opened.push_back({url, target});
    if (openOutcome == OpenOutcome::Throws) throw std::runtime_error("no browser");
    return openOutcome == OpenOutcome::Opens;
  }
  void setTouchPointMode() override { ++touchPointModes; }
};

/// The code-built app, launched with OutreachServices in place of the plain fake.
class OutreachFixture : public AppFixture {
 protected:
  rt::Services& services() override { return svc_; }

  /// Adds placements to a symbol already in the library (before anything is made of it).
  void addPlacements(const std::string& symbol, std::vector<rt::Placement> more) {
    rt::SymbolDef def = *library_.symbol(symbol);
    for (auto& p : more) def.placements.push_back(std::move(p));
    library_.addSymbol(def);
  }

  OutreachServices svc_;
};

}  // namespace testing_support
