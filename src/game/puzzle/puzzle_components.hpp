// Scene-file registration of the puzzle room: the judge, the drag, the orbit camera
// rig, the tray's helpers and the level records.
#pragma once

namespace eng {
class ComponentRegistry;
}

// "Manager", "DragableObject", "placingObjects", "cameraRotate", "PuzzleControls",
// "OrbitCam", "OrbitCamMouse", "OrbitCamKeys" and the records "objects",
// "dragableLevel" and "particleList", with their authored fields.
void registerPuzzleComponents(eng::ComponentRegistry& registry);
