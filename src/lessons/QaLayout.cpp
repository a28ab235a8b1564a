#include "lessons/QaLayout.h"

#include "book/mcCon_18.h"
#include "platform/base/AppContext.h"
#include "platform/content/Library.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
constexpr int32_t kTapGuard = 5;

struct RegisterAll {
  RegisterAll() {
    for (const QaClass& cls : qaCatalogue()) {
      const QaClass* c = &cls;
      rt::ClassRegistry::instance().add(std::string(cls.name), [c] { return std::make_shared<QaLayout>(*c); });
    }
  }
} registerAll;
}  // namespace

QaLayout::QaLayout(const QaClass& cls) : cls_(cls) {
  addFrameScript(1, [this] { firstFrame(); });
}

void QaLayout::firstFrame() {
  RootStatics::stopAllSound();
  sawaljawabSnd = std::make_unique<rt::SoundAsset>(std::string(kQaHeadingAsset));
  RootStatics::SndChannel = sawaljawabSnd->play();
  parents = dynamic_cast<mcCon_18*>(parent());
  objQ.clear();
  objAns.clear();
  for (const QaPair& pair : cls_.pairs) objQ.push_back(std::make_unique<rt::SoundAsset>(std::string(pair.question)));
  for (const QaPair& pair : cls_.pairs) objAns.push_back(std::make_unique<rt::SoundAsset>(std::string(pair.answer)));
  for (size_t k = 1; k <= cls_.pairs.size(); ++k) {
    if (auto* q = getChildByName(qaQuestionButton(static_cast<int>(k))))
      q->addEventListener(rt::EventType::kTap, this, &QaLayout::playUpHandler);
    if (auto* a = getChildByName(qaAnswerButton(static_cast<int>(k))))
      a->addEventListener(rt::EventType::kTap, this, &QaLayout::playUpHandler);
  }
  if (auto* head = getChildByName(std::string(kQaHeadingButton))) {
    head->addEventListener(rt::EventType::kTap, this, &QaLayout::playUpHandler);
    heard_.heard(*head, RootStatics::SndChannel);
  }
  addEventListener(rt::EventType::kEnterFrame, this, &QaLayout::lightHeard);
}

void QaLayout::lightHeard(rt::Event&) {
  heard_.update(nullptr, rt::AppContext::exists() ? rt::appContext().mixer() : nullptr);
}

void QaLayout::playUpHandler(rt::Event& event) {
  if (cls_.guarded && parents && parents->getDiff() > kTapGuard) return;
  RootStatics::stopAllSound();
  rt::DisplayObject* tapped = event.currentTargetObject();
  if (!tapped) return;
  rt::SoundAsset* sound = nullptr;
  if (tapped == getChildByName(std::string(kQaHeadingButton))) sound = sawaljawabSnd.get();
  for (size_t k = 1; !sound && k <= cls_.pairs.size(); ++k) {
    if (tapped == getChildByName(qaQuestionButton(static_cast<int>(k))))
      sound = objQ[k - 1].get();
    else if (tapped == getChildByName(qaAnswerButton(static_cast<int>(k))))
      sound = objAns[k - 1].get();
  }
  if (!sound) return;
  RootStatics::SndChannel = sound->play();
  heard_.heard(*tapped, RootStatics::SndChannel);
  lightHeard(event);
}

}  // namespace vt
