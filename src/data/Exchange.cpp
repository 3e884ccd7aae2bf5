/*
 * Describes the two keyless DAT layouts of exchange files: the current record, which reuses the
 * report-data struct, and the older one with 25 DECIMAL(13,2) values. exchangeLayoutOf() matches a
 * label against both of them case-insensitively.
 */
#include "data/Exchange.h"

using namespace platform;

namespace dict {

const Layout& Otchet2::layout()
{
    using R = Otchet2;
    // Otchet2 inherits its members from otchet, so &R::X has the base's member-pointer type; the
    // casts turn these into member pointers of Otchet2 for LayoutOf<R>. DATA is one field of 30
    // DECIMAL(15,2) elements.
    static const Layout L = LayoutOf<R>("Otchet2", "OT2", Driver::Dat)
                                .field("CODREG", static_cast<int R::*>(&R::CODREG), Byte)
                                .field("CODUCH", static_cast<int R::*>(&R::CODUCH), Long)
                                .field("CODTAB", static_cast<Decimal R::*>(&R::CODTAB), Dec(5, 0))
                                .field("UNICODSTR", static_cast<int R::*>(&R::UNICODSTR), Short)
                                .field("DATA", static_cast<Decimal(R::*)[30]>(&R::DATA), Dec(15, 2))
                                .build();
    return L;
}

const Layout& Otchet2_::layout()
{
    static const Layout L = LayoutOf<Otchet2_>("Otchet2_", "OT2_", Driver::Dat)
                                .field("CODREG", &Otchet2_::CODREG, Byte)
                                .field("CODUCH", &Otchet2_::CODUCH, Long)
                                .field("CODTAB", &Otchet2_::CODTAB, Dec(5, 0))
                                .field("UNICODSTR", &Otchet2_::UNICODSTR, Short)
                                .field("DATA", &Otchet2_::DATA, Dec(13, 2))
                                .build();
    return L;
}

const Layout* exchangeLayoutOf(const QString& label)
{
    for (const Layout* l : {&Otchet2::layout(), &Otchet2_::layout()})
        if (l->label.compare(label, Qt::CaseInsensitive) == 0)
            return l;
    return nullptr;
}

} // namespace dict
