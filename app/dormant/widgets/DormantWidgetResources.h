#pragma once

// Registers the pictures of the dormant widgets' resource file (a static
// library's resources are not registered on their own).
void initDormantWidgetResources();
