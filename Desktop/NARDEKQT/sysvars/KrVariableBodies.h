#pragma once
// Fills the body slots (KrVariableBody.h) of the variables whose value is
// more than a stored member. The table build calls it once, on the main
// thread, before anything reads a variable by name; tests call it to reach
// the bodies through the holders.
void KrRegisterVariableBodies();
// The drawing variables' bodies (held by the drawing database).
void KrRegisterDrawingVariableBodies();
// The application-wide variables' bodies (held by the host services).
void KrRegisterHostVariableBodies();
