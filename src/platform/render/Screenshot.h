// Writing pictures as PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hewn {

// RGBA, 8 bits per channel, top row first. False with `error` set on failure.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error);
// Reads a PNG back as RGBA (tests and tools).
bool readPng(const std::filesystem::path& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error);

}  // namespace hewn
