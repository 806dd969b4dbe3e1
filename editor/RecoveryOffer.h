#pragma once

#include <QString>

class RecoveryKeeper;
class TabsFrame;

// What an earlier run left behind, offered back at a start.
namespace RecoveryOffer {

// The unsaved texts of windows that ended unexpectedly: each is recovered into a
// tab (marked modified), discarded, or left for the next start.
void OfferLeftTexts(TabsFrame& window, RecoveryKeeper& keeper);

// What the box shows of a kept text: a few numbered lines from the first line that
// differs from the file on disk (onDisk null: there is no file; from the first line).
QString Preview(const QString& kept, const QString& onDisk);

// The old texts that in-place saves interrupted by a crash kept: each is written back
// into its file, discarded, or left for the next start.
void OfferKeptCopies(TabsFrame& window);

} // namespace RecoveryOffer
