// The 6-byte binary real of the strings file's version.
#pragma once
#include <cstdint>
#include <string>

double Real6ToDouble(const uint8_t bytes[6]);
void DoubleToReal6(double value, uint8_t bytes[6]);
// Scientific notation, 17 characters: " 1.3000000000E+00", "-" in the sign place when negative.
std::string RealToSci17(const uint8_t bytes[6]);
