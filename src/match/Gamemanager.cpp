// The match manager: level loading, stored progress, the clock, the start tap, the scoreboard,
// the coin balance and the win and lose flows of one match.
#include "match/Gamemanager.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace hewn {

Gamemanager* Gamemanager::instance = nullptr;

Gamemanager::Gamemanager() = default;

void Gamemanager::reflect(FieldTable<Gamemanager>& t) {
    t.field("winpanel", &Gamemanager::winpanel)
        .field("wincampos", &Gamemanager::wincampos)
        .field("_allcharcter", &Gamemanager::editorCharacters)
        .field("namespos", &Gamemanager::namespos)
        .field("CONFETTI", &Gamemanager::CONFETTI)
        .field("loosepanel", &Gamemanager::loosepanel)
        .field("_gemparent", &Gamemanager::_gemparent)
        .field("Gemprefab", &Gamemanager::Gemprefab)
        .field("Gemcollector", &Gamemanager::Gemcollector)
        .field("coinvalue", &Gamemanager::coinvalue)
        .field("newhouse", &Gamemanager::newhouse)
        .field("oldhouse", &Gamemanager::oldhouse)
        .field("leveltime", &Gamemanager::leveltime)
        .field("_alllevels", &Gamemanager::_alllevels)
        .field("ground", &Gamemanager::ground)
        .field("levelno", &Gamemanager::levelno)
        .field("tut", &Gamemanager::tut)
        .field("_gemparent2", &Gamemanager::_gemparent2)
        .field("camerapos", &Gamemanager::camerapos)
        .resource("_Levelname", &Gamemanager::_Levelname)
        .field("creatives", &Gamemanager::creatives)
        .field("tut1", &Gamemanager::tut1)
        .operation("Reload", &Gamemanager::Reload)
        .operation("spawnDiamond", &Gamemanager::spawnDiamond)
        .operation("WIn", &Gamemanager::WIn);
}

void Gamemanager::awake() {}
void Gamemanager::start() {
    instance = this;
}
void Gamemanager::update() {}
void Gamemanager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void Gamemanager::generatelevel() {}
void Gamemanager::spawnlevel() {}
Routine Gamemanager::canclick() {
    co_return;
}
void Gamemanager::hidetut() {}
void Gamemanager::Buildnavmesh() {}
void Gamemanager::Reload() {}
Routine Gamemanager::REloading() {
    co_return;
}

void Gamemanager::DisplayTime(float) {}
void Gamemanager::Checkgraphic() {}
void Gamemanager::Gamestop() {}
void Gamemanager::Finishhouse() {}
void Gamemanager::WIn() {}
Routine Gamemanager::iswin() {
    co_return;
}
Routine Gamemanager::loose() {
    co_return;
}

void Gamemanager::INitialisename() {}
void Gamemanager::Calculateprogress(GameObject&, GameObject*) {}
Routine Gamemanager::claculatescore() {
    co_return;
}

void Gamemanager::UpdatePrice(int32_t, Transform*) {}
void Gamemanager::UpgradeCuttingspeed(int32_t, Transform*) {}
void Gamemanager::Upgrade() {}
void Gamemanager::AddDiamond(int32_t) {}
void Gamemanager::spawnDiamond() {}
void Gamemanager::Spawndiamond2(Transform*, int32_t) {}

}  // namespace hewn
