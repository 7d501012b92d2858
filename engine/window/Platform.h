#pragma once

#include <functional>
#include <string>

namespace Engine::Platform {

// Calls frame once per displayed frame until it returns false, then finished. On the desktop this returns
// after finished; in the browser the page's animation frames drive the calls, and this returns at once.
// Whatever frame and finished use must outlive the calls.
void RunFrames(std::function<bool()> frame, std::function<void()> finished);

// The save file's folder keeps what is written there only once told: the browser copies it to its own
// storage (IndexedDB). Call after every frame whose commit wrote. On the desktop the file system keeps
// everything already.
void SaveWritten();

// Waits a moment in a frame that shows nothing: vsync does not pace a hidden desktop window, while a hidden
// browser tab gets no frames at all.
void IdleWhileHidden();

// Whether there is a screen to draw on: a display (X11 or Wayland), or a page.
bool DisplayAvailable();

} // namespace Engine::Platform
