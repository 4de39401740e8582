// The game's component registration: every room of src/game adds its scene-file
// types here, so scenes and templates can author them.
#pragma once

namespace eng {
class ComponentRegistry;
}

// Registers the components and records of every game room (safe to call twice).
void registerGameComponents(eng::ComponentRegistry& registry);

// What the game needs before the first component of its first scene starts,
// whichever scene that is (and for the validate and save commands): every room's
// registration, then the project's identity from the kit settings asset (project
// id, signature, log switch, platform, orientation) into SharedUtils and the
// mediation settings, so logs and identity hold from the start.
void prepareGame(eng::ComponentRegistry& registry);
