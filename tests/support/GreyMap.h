#pragma once
#include <filesystem>
#include <fstream>
#include <string>

// A grey picture as the portable grey map readers write ("P5").
struct TGreyMap {
  int Width = 0, Height = 0;
  std::string Pixels;
  bool Ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height &&
           static_cast<unsigned char>(Pixels[static_cast<size_t>(y) * Width + x]) < 128;
  }
};

inline TGreyMap ReadGreyMap(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::string magic;
  int depth = 0;
  TGreyMap map;
  in >> magic >> map.Width >> map.Height >> depth;
  in.get();
  map.Pixels.resize(static_cast<size_t>(map.Width) * map.Height);
  in.read(map.Pixels.data(), static_cast<std::streamsize>(map.Pixels.size()));
  return map;
}

// The share of ink pixels of either picture with no ink of the other within one pixel.
inline double InkMismatch(const TGreyMap& a, const TGreyMap& b) {
  const auto unmatched = [](const TGreyMap& from, const TGreyMap& to, long& ink) {
    long misses = 0;
    for (int y = 0; y < from.Height; ++y)
      for (int x = 0; x < from.Width; ++x) {
        if (!from.Ink(x, y)) continue;
        ++ink;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = to.Ink(x + dx, y + dy);
        misses += near ? 0 : 1;
      }
    return misses;
  };
  long ink = 0;
  const long misses = unmatched(a, b, ink) + unmatched(b, a, ink);
  return ink ? static_cast<double>(misses) / ink : 1.0;
}
