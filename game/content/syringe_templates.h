// The syringe templates of the Biohazard tab (acid, death, healing, zombie and super syringes), each
// a "Syringe" root on layer 0 with a dynamic body and one solid collider, its picture needle up and
// its liquid in the kind's colour; and the PoolByID effects they show: "SyringePuff" where a
// syringe injects, "HeartBurst" over a healed character and "SuperAura", the glow that follows a
// super-strong one.
#pragma once

namespace content {

inline constexpr int kSyringePoolMax = 10;
inline constexpr const char* kSyringePuffTemplate = "SyringePuff";
inline constexpr const char* kHeartBurstTemplate = "HeartBurst";
inline constexpr const char* kSuperAuraTemplate = "SuperAura";

// Adds the effect templates and a pool row for every syringe (ids already there are left alone).
void RegisterSyringeTemplates();

}  // namespace content
