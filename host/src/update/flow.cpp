#include "update/flow.hpp"

#include <thread>

namespace sonvera::update {

void start_update_flow(UpdateSettings settings, std::shared_ptr<UpdateUi> ui) {
  if (settings.endpoints.empty() || !ui) return;
  std::thread([settings = std::move(settings), ui = std::move(ui)] {
    (void)settings;
    (void)ui;
  }).detach();
}

}  // namespace sonvera::update
