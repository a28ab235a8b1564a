#pragma once
// Services for the outreach tests: the recorded fake, with what its effect
// lines do not carry kept for the test (the share sheet's size, the mail
// outcome left for the test to give) and an address opening that can fail or
// throw.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/AppFixture.h"
#include "support/FakeServices.h"

namespace testing_support {

class OutreachServices : public FakeServices {
 public:
  /// The size asked of the share sheet; the effect line gives the picture's.
  struct ShareSheet {
    int width = 0, height = 0;
  };
  enum class OpenOutcome { Opens, Refuses, Throws };

  bool genericShare = true;
  OpenOutcome openOutcome = OpenOutcome::Opens;
  ShareSheet lastShareSheet;
  std::function<void(rt::MailResult)> mailResult;

  bool genericShareAvailable() const override { return shareOk && genericShare; }
  void share(const std::string& subject, const std::string& message, const rt::Image& image, int width,
             int height) override {
    FakeServices::share(subject, message, image, width, height);
    lastShareSheet = {width, height};
  }
  void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                   std::function<void(rt::MailResult)> onResult) override {
    FakeServices::composeMail(to, subject, body, nullptr);
    mailResult = std::move(onResult);
  }
  bool openAddress(const std::string& url, const std::string& target) override {
    FakeServices::openAddress(url, target);
    if (openOutcome == OpenOutcome::Throws) throw std::runtime_error("no browser");
    return openOutcome == OpenOutcome::Opens;
  }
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
  /// Starts a new window of effects, as a scenario's `mark` does.
  void mark() { svc_.effects.clear(); }
  using Lines = std::vector<std::string>;

  OutreachServices svc_;
};

}  // namespace testing_support
