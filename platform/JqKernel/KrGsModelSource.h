#pragma once
// The graphics model of a drawing database, as the program database
// answers it (the model is made with the database and goes with it).
class CKrGsModel;

class CKrGsModelSource
{
public:
    virtual ~CKrGsModelSource() = default;
    // The database's graphics model; null while it has none.
    virtual CKrGsModel* GetGsModel() const = 0;
};
