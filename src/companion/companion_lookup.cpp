#include "companion/companion_lookup.h"

namespace sonelka {

// The companion windows get their behaviour with the companion display; until then a
// track shows no companions and there is no edited text to save.
void FindCompanionText(Program&, const QString&) {}
void FindCompanionImage(Program&, const QString&) {}
void ConfirmSaveText(Program&) {}
void LoadCompanionText(Program&) {}
void LoadCompanionImage(Program&) {}
void ShowNowPlayingPopup(Program&) {}

}  // namespace sonelka
