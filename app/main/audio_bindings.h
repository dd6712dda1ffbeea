#pragma once
// The screens' sound seams served by the player service and the audio session's owner.
// Bound in the composition root.
namespace tavirol {

// Binds the audio session, the players and every sound seam of the screens.
void bindAudioServices();

}  // namespace tavirol
