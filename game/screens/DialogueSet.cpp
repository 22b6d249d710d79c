/*
 * Defines the one shared dialogue set and its methods. Starting or loading a dialogue changes
 * nothing, and both UpdateDialogue and IsDialogueFinished answer true at once, so code that waits
 * for the end goes straight on.
 */
#include "game/screens/DialogueSet.h"

namespace Wexo {

DialogueSet TheDialogueSet;

void DialogueSet::LoadDialogueCharacters() {}
void DialogueSet::LoadDialogueScript(const std::string&) {}
void DialogueSet::StartDialogue(bool, bool) {}
bool DialogueSet::UpdateDialogue() { return true; }
void DialogueSet::NextDialogueLine() {}
void DialogueSet::SkipDialogue() {}
bool DialogueSet::IsDialogueFinished() const { return true; }
void DialogueSet::DrawDialogue(Graphics*) {}
void DialogueSet::ClearDialogueLines() { lines.clear(); }
void DialogueSet::Release() {}
// -1 for every name; it must not be used as an index.
int DialogueSet::FindDialogueCharacter(const std::string&) const { return -1; }
void DialogueSet::DrawDialogueCharacter(int, const DialogueCharacterState&,
                                        const DialogueCharacterState&, Graphics*, std::uint32_t,
                                        float) {}

}  // namespace Wexo
