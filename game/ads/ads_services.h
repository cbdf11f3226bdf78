// Start-up of the advertising kit's ground: the one permanent main-thread dispatcher, made on the
// main thread, and the stand-in services configured from the settings.
#pragma once

namespace qvkit::ads {
void StartAdsServices();
}  // namespace qvkit::ads
