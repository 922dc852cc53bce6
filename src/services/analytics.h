// The analytics controller: starts the services and reports level start, fail and complete.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/sdk/TrackingConsent.h"

namespace hewn {

class analytics : public Component {
  public:
    static analytics* instance;

    bool tracking = false;

    static void reflect(FieldTable<analytics>& t);

    void awake() override;
    void start() override;
    void onDestroy() override;

    void initialise();
    void levelStarted(int32_t level);
    void levelFailed(int32_t level, float progression);
    void levelFinished(int32_t level);
    void OnAuthorizationRequestDone(AuthorizationTrackingStatus status);

    // "Level_" and the level number formatted "00".
    static std::string progressionName(int32_t level);
};

}  // namespace hewn
