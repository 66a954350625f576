// Where the skin units' start and end go, phase by phase, over the same 22 resources: the plain
// read (find, load, lock; then one touch of every byte), the CRC of every byte, the packs read
// into 22 skins that stay alive together (as the units keep them), the skin infos made over them,
// the skins freed, and the units' start and end themselves. Each phase prints its median and
// range over the rounds, with the heap blocks and bytes it asked for. The pictures' chunk CRCs and
// the pictures checked as PNG alone (found by their signature before the rounds) show what the
// pack check spends on its pictures, the rest of the pack read being the walk over the records;
// every picture's image data inflated by zlib (into a scratch buffer, each checked against the size
// its header implies) shows what a read that proved the compressed data would add. The painting
// units need a display: run it under xvfb-run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "StartTiming.h"
#include "bench/BenchAllocations.h"
#include "platform/core/UnitTable.h"
#include "ui/core/PaintingCoreUnits.h"
#include "ui/core/PngData.h"
#include "ui/skins/SkinModel.h"
#include "ui/skins/SkinPainter.h"
#include "ui/skins/SkinPainters.h"
#include "ui/skins/SkinsUnits.h"

namespace {
struct Phase {
    explicit Phase(const char* name) : Name(name) {}
    const char* Name;
    std::vector<double> Times;
    long long Blocks = 0, Bytes = 0;
};

// Runs work timed, keeping the allocations of its last run.
template <class F> void Measure(Phase& phase, F&& work) {
    const long long b0 = benchAllocations, s0 = benchAllocatedBytes;
    const auto start = StartClock::now();
    work();
    phase.Times.push_back(Millis(start));
    phase.Blocks = benchAllocations - b0;
    phase.Bytes = benchAllocatedBytes - s0;
}

uint32_t Big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The bytes a picture's image data inflates to by its header: a filter byte and the packed pixels
// of each row (interlaced pictures by their seven passes).
uint64_t InflatedSize(const uint8_t* header) {
    const uint64_t width = Big32(header), height = Big32(header + 4);
    static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t bits = uint64_t{header[8]} * channels[header[9] % 7];
    auto rows = [&](uint64_t w, uint64_t h) { return w && h ? h * (1 + (w * bits + 7) / 8) : 0; };
    if (header[12] == 0) return rows(width, height);
    static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}; // x0, y0, dx, dy
    uint64_t size = 0;
    for (const auto& p : pass)
        size += rows((width + p[2] - 1 - p[0]) / p[2], (height + p[3] - 1 - p[1]) / p[3]);
    return size;
}

// Inflates the image data of the picture through stream into scratch; whether it came to the
// size the header implies.
bool InflatesToItsSize(z_stream& stream, const uint8_t* data, size_t size, std::vector<uint8_t>& scratch) {
    inflateReset(&stream);
    uint64_t out = 0;
    int status = Z_OK;
    for (size_t at = 8; at + 12 <= size && status == Z_OK;) {
        const uint32_t length = Big32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            stream.next_in = const_cast<uint8_t*>(data + at + 8);
            stream.avail_in = length;
            while (status == Z_OK && stream.avail_in > 0) {
                stream.next_out = scratch.data();
                stream.avail_out = static_cast<uInt>(scratch.size());
                status = inflate(&stream, Z_NO_FLUSH);
                out += scratch.size() - stream.avail_out;
            }
        }
        at += length + 12;
    }
    return status == Z_STREAM_END && out == InflatedSize(data + 16);
}

void Print(const Phase& phase, double baseline) {
    std::vector<double> t = phase.Times;
    std::sort(t.begin(), t.end());
    std::printf("%-34s median %8.3f ms  range %8.3f .. %8.3f", phase.Name, Median(t), t.front(), t.back());
    if (baseline > 0) std::printf("  %7.1fx", Median(t) / baseline);
    std::printf("  first %8.3f  %7lld blocks %9lld bytes\n", phase.Times.front(), phase.Blocks, phase.Bytes);
}
} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 9;
    InitializeUnits(JoinUnits({PaintingCoreUnits(), SelectUnits(SkinsUnits(), {"dxSkinsCore"})}));
    const std::vector<UnitEntry> units = SkinPainterUnits(63);
    const HMODULE module = GetModuleHandle(nullptr);
    const std::vector<const char*> names = SkinPackNames();

    Phase locked("resources found, loaded, locked"), touched("every byte read once"), crc("CRC of every byte"),
        read("22 packs read, kept together"), infos("22 skin infos made"), freed("22 skins and infos freed"),
        started("skin units started"), ended("skin units ended");
    Phase chunkCrcs("CRC of every picture's chunks"), pictures("every picture checked as PNG"),
        inflated("every picture's data inflated");
    size_t total = 0;
    unsigned sink = 0;
    size_t misfits = 0; // pictures whose data did not inflate to their header's size

    // Each picture of the packs, from its signature to the end of its end chunk.
    std::vector<std::pair<const uint8_t*, size_t>> found;
    for (const char* name : names) {
        HRSRC info = FindResourceA(module, name, "DXSKINS");
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, info)));
        const size_t size = SizeofResource(module, info);
        for (size_t at = 0; at + 8 <= size; ++at) {
            if (!HasPngSignature(data + at, size - at)) continue;
            size_t end = at + 8;
            bool closed = false;
            while (!closed && end + 12 <= size) {
                const uint32_t length = uint32_t{data[end]} << 24 | uint32_t{data[end + 1]} << 16 |
                                        uint32_t{data[end + 2]} << 8 | data[end + 3];
                closed = std::memcmp(data + end + 4, "IEND", 4) == 0;
                end += length + 12;
            }
            found.emplace_back(data + at, end - at);
            at = end - 1;
        }
    }
    std::printf("%zu pictures\n", found.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::pair<const uint8_t*, size_t>> resources;
        Measure(locked, [&] {
            for (const char* name : names) {
                HRSRC info = FindResourceA(module, name, "DXSKINS");
                resources.emplace_back(static_cast<const uint8_t*>(LockResource(LoadResource(module, info))),
                                       SizeofResource(module, info));
            }
        });
        Measure(touched, [&] {
            total = 0;
            for (auto [data, size] : resources) {
                unsigned sum = 0;
                for (size_t i = 0; i < size; i += 64)
                    sum += data[i];
                sink += sum;
                total += size;
            }
        });
        Measure(crc, [&] {
            for (auto [data, size] : resources)
                sink += PngCrc32(data, size);
        });

        Measure(chunkCrcs, [&] {
            for (auto [data, size] : found)
                for (size_t at = 8; at + 12 <= size;) {
                    const uint32_t length = uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 |
                                            uint32_t{data[at + 2]} << 8 | data[at + 3];
                    sink += PngCrc32(data + at + 4, length + 4);
                    at += length + 12;
                }
        });
        Measure(pictures, [&] {
            for (auto [data, size] : found)
                sink += CheckPngData(data, size).Width;
        });
        Measure(inflated, [&] {
            z_stream stream{};
            inflateInit(&stream);
            std::vector<uint8_t> scratch(64 * 1024);
            for (auto [data, size] : found)
                misfits += InflatesToItsSize(stream, data, size, scratch) ? 0 : 1;
            inflateEnd(&stream);
        });

        std::vector<TdxSkin*> skins;
        std::vector<TdxSkinLookAndFeelPainterInfo*> made;
        Measure(read, [&] {
            for (const char* name : names)
                skins.push_back(new TdxSkin(name, module, true));
        });
        Measure(infos, [&] {
            for (TdxSkin* skin : skins)
                made.push_back(new TdxSkinLookAndFeelPainterInfo(skin));
        });
        Measure(freed, [&] {
            for (TdxSkinLookAndFeelPainterInfo* info : made)
                delete info;
        });

        Measure(started, [&] {
            for (const UnitEntry& unit : units)
                unit.Initialize();
        });
        Measure(ended, [&] {
            for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
                unit->Finalize();
        });
    }
    std::printf("%zu packs, %zu bytes, %d rounds (checksum %u)\n", names.size(), total, rounds, sink & 1);
    if (misfits) std::printf("%zu pictures did not inflate to their header's size\n", misfits);
    std::printf("sizes: element %zu, image %zu, picture %zu, borders %zu, border %zu, property %zu\n",
                sizeof(TdxSkinElement), sizeof(TdxSkinImage), sizeof(TdxPNGImage), sizeof(TdxSkinBorders),
                sizeof(TdxSkinBorder), sizeof(TdxSkinIntegerProperty));
    const double baseline = Median(locked.Times);
    for (const Phase* phase :
         {&locked, &touched, &crc, &chunkCrcs, &pictures, &inflated, &read, &infos, &freed, &started, &ended})
        Print(*phase, phase == &locked ? 0 : baseline);
    FinalizeUnits();
    return 0;
}
