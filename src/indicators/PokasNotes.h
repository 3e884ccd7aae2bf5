#pragma once
// What a run has to tell the user about its definitions and its data, collected while it
// computes and shown in one box when it is over: the problems found in the definitions (in
// order of appearance, each text once) and the codes met in the data that the reference
// tables do not know (each code once, in ascending order, one line per kind of problem).

#include <QString>
#include <QStringList>
#include <set>

namespace indicators {

class PokasNotes
{
public:
    void add(const QString& text); // a text already there is not repeated

    void missingDistrict(int code);    // a district without a row of the districts breakdown
    void missingMdvDistrict(int code); // the same for an extra term
    void missingKind(int code);        // a kind without a row of the kinds breakdown
    void missingInstitution(int code); // a result row whose institution `boln` does not know

    bool isEmpty() const;
    QStringList lines() const;
    void clear();

    // Shows the lines in one box (nothing when there are none) and clears them.
    void show();

private:
    QStringList m_texts;
    std::set<int> m_districts, m_mdvDistricts, m_kinds, m_institutions;
};

} // namespace indicators
