#pragma once

// Linux: the system's font configuration (fontconfig: its XML files and its cache of every
// installed font) takes the first text the window measures about 10 ms to load. A
// window start has it loaded on a thread of its own while the toolkit connects to the
// display, which needs no fonts, so that the window finds it ready.
namespace FontWarmUp {

// Starts loading it; returns at once. The toolkit's own load then finds it done, or
// waits for the part still under way (fontconfig's loading is thread-safe).
void Start();

} // namespace FontWarmUp
