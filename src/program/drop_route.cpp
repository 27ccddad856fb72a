/*
 * Accepts dragged files only as a copy, and passes a drop on to whatever DropStep the program
 * holds at that moment, so it may be set after the windows are bound.
 */
#include "program/drop_route.h"

#include "platform/files/uri_list.h"
#include "program/program.h"

namespace sonelka {

platform::DropEffect ShowDropEffect(const QMimeData& data, platform::DropEffect offered) {
  if (platform::droppedFilePaths(data).isEmpty()) return platform::DropEffect::None;
  return offered == platform::DropEffect::Copy ? platform::DropEffect::Copy : platform::DropEffect::None;
}

void RouteDropsToIntake(Program& program, QWidget& target) {
  platform::routeFileDrops(target, {[&program](const QMimeData& data) {
                                      // A drop is ignored while no DropStep is set.
                                      if (program.DropStep) program.DropStep(program, data);
                                    },
                                    ShowDropEffect});
}

}  // namespace sonelka
