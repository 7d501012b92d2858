/*
 * Declares the call that makes PrefabInstance and PoolingSystem known to the component registry.
 */
#pragma once

namespace Model::Prefab_management {

void RegisterPrefabManagementComponents();

} // namespace Model::Prefab_management
