// A freshly booted virtual PC on its virtual clock, with the program's geometry in place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace displaytest {

class DisplayFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The text of console row r (from 1), 80 characters, and its attribute bytes.
std::string RowText(int row);
uint8_t AttrAt(int col, int row);
uint8_t CharAt(int col, int row);

}  // namespace displaytest
