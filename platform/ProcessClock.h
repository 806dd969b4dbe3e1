#pragma once

// Milliseconds since this process was made (for the start profile).
double MillisecondsSinceStart();
