#pragma once
// A table of the consolidation's procedures, open for one block.

#include "platform/Table.h"

namespace svod {

// Opens on construction (platform::FileError when it cannot) and closes on leaving the block.
class OpenTable
{
public:
    explicit OpenTable(platform::TableBase& table) : m_table(table) { m_table.open(); }
    ~OpenTable() { m_table.close(); }
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

private:
    platform::TableBase& m_table;
};

} // namespace svod
