#pragma once
// TPersistent: objects that can be copied with Assign and write extra data to component streams.
// It sits in the run-time library because the string lists and collections derive from it.

#include "rtl/Exceptions.h"

class TFiler;

class TPersistent : public TObject {
    DECLARE_CLASS(TPersistent, TObject)
public:
    // Copies Source into this object. A class that does not know Source asks Source to copy
    // itself into this one (AssignTo); when neither knows the other, EConvertError
    // "Cannot assign a <source class> to a <this class>".
    virtual void Assign(TPersistent* Source);
    // The dotted name under which the object appears to streaming and the settings store.
    virtual String GetNamePath();
    // Extra named stream properties beyond the published ones (DefineProperty and friends).
    // Public so that the readers and writers of every stream format can ask for them.
    virtual void DefineProperties(TFiler* Filer) {}
    virtual TPersistent* GetOwner() { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};
