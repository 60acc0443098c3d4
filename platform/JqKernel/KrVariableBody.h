#pragma once
// The value bodies of the system variables whose value is more than a stored
// member (it lives in the drawing's dictionaries, the profile, the machine's
// settings, the documents or the windows, or its change acts on the user
// interface).
//
// A holder (the host application services for application-wide variables,
// the drawing database for drawing variables) asks the body slot of a
// variable before it uses the member: a filled slot answers for the
// variable. The bodies are CKrVariableImpl::get<N,T> and ::set<N,T> of the
// system-variable library, which fills the slots once, on the main thread,
// when it builds the variable table (before anything reads a variable by
// name); an empty slot leaves the member in charge.
//
// Getter body: the variable object and, for a drawing variable, its
// database (null for an application-wide variable); returns the value.
// Setter body: the variable object, the new value, the database (null for
// an application-wide variable), the variable's name and the valid flag
// computed by the holder's public setter from the variable's check; returns
// true when the call finished (stored, already equal, or left alone after
// a message) and false when the value is refused (the host then raises
// OdError_InvalidSysvarValue naming the variable, the database answers
// false).
#include "KrVariable.h"

class OdDbDatabase;

template <int N, class T>
struct CKrVariableBody
{
    using Getter = T (*)(CKrVariable<N, T>& variable, OdDbDatabase* database);
    using Setter = bool (*)(CKrVariable<N, T>& variable, const T& value, OdDbDatabase* database,
                            const CKrString& name, bool valid);

    static inline Getter get = nullptr;
    static inline Setter set = nullptr;
};

// Fills the slots of variable N (either may be null: a read-only variable
// or one whose getter is the member has no body for it).
template <int N, class T>
inline void KrSetVariableBody(typename CKrVariableBody<N, T>::Getter getter,
                              typename CKrVariableBody<N, T>::Setter setter)
{
    CKrVariableBody<N, T>::get = getter;
    CKrVariableBody<N, T>::set = setter;
}
