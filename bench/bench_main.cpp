// The benchmark program: for each workload size, every figure beside its
// floor in the same run, then the process's peak memory; last, the draws of
// single objects with hostile values beside their budget.
//
//   zwann_bench.exe [--large] [--sizes=N,N,...] [--runs=N] [--profile | --no-profile] [--editor]
//
// Default sizes 1,000 and 10,000; --large adds 100,000. The profile (the
// phases inside each figure) is printed for 10,000 objects unless asked for
// every size or for none. --editor runs only the editor's figures on the
// built page.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/object.h"
#include "figures.h"
#include "zwann.h"

using namespace zwb;

namespace {

enum class Profile { Main, All, None };

struct Arguments {
    std::vector<int> sizes{1000, 10000};
    int runs = 0;  // 0: by size
    Profile profile = Profile::Main;
    bool editorOnly = false;
};

bool parse(int argc, char** argv, Arguments* a) {
    for (int i = 1; i < argc; ++i) {
        const char* s = argv[i];
        if (std::strcmp(s, "--large") == 0) {
            a->sizes.push_back(100000);
        } else if (std::strncmp(s, "--sizes=", 8) == 0) {
            a->sizes.clear();
            for (const char* p = s + 8; *p;) {
                char* end = nullptr;
                const long n = std::strtol(p, &end, 10);
                if (end == p || n < 1 || n > 1000000) return false;
                a->sizes.push_back(int(n));
                p = *end == ',' ? end + 1 : end;
                if (*end && *end != ',') return false;
            }
        } else if (std::strncmp(s, "--runs=", 7) == 0) {
            a->runs = std::atoi(s + 7);
            if (a->runs < 1) return false;
        } else if (std::strcmp(s, "--profile") == 0) {
            a->profile = Profile::All;
        } else if (std::strcmp(s, "--no-profile") == 0) {
            a->profile = Profile::None;
        } else if (std::strcmp(s, "--editor") == 0) {
            a->editorOnly = true;
        } else {
            return false;
        }
    }
    return !a->sizes.empty();
}

void runSize(int objects, const Arguments& args) {
    Context c{};
    c.objects = objects;
    c.repeat.runs = args.runs ? args.runs : objects > 20000 ? 3 : 7;
    c.profile = args.profile == Profile::All || (args.profile == Profile::Main && objects == 10000);
    const std::vector<Planned> plan = makePlan(objects, kSeed);
    c.plan = &plan;
    // The memory figures count from here: what the heap keeps of the trees
    // made and freed before them counts against them, never for them.
    c.committedBase = committedPrivateBytes();

    if (!args.editorOnly) benchCreate(c);

    Tree tree;
    const size_t before = privateBytes();
    const char* what = "";
    Section build;
    const int rc = tree.build(plan, &what);
    const double built = build.stop();
    if (rc != ANN_SUCCESS) {
        const size_t made = tree.items().size();
        const std::string text = std::string("the workload cannot be built: ") + what + " returned " +
                                 std::to_string(rc) + " after " + std::to_string(made) + " objects";
        printRow(objects, text.c_str());
        if (rc == ANN_ERR_NO_MEMORY)
            printNote("The process ran out of memory: the records and their arrays must fit in the 32-bit "
                      "address space beside the figures' own blocks.");
        tree.destroy(ANN_FLAG_NOREPAINT);
        printMemory(objects, "its figures");
        return;
    }
    const size_t after = privateBytes();
    printMemoryFigure(objects, "committed private memory of the built page", c.committedBase,
                      committedPrivateBytes(), kMemoryPerObject);
    c.tree = &tree;
    // The build time is printed at the large sizes too, where building the
    // workload in linear time is what lets the run finish at all.
    if (c.profile || objects > 20000) {
        std::string text = "(building the workload with its properties: " + std::to_string(int(built * 1000)) +
                           " ms; private bytes grew by " + std::to_string((after - before) / 1024) + " KB, " +
                           std::to_string(after > before ? (after - before) / size_t(objects) : 0) +
                           " bytes an object)";
        printPhaseNote(objects, "workload", text.c_str());
    }

    std::string saved;
    if (!args.editorOnly) {
        benchSave(c, &saved);
        benchDraw(c);
        benchHitTest(c);
    }
    benchEditor(c);
    tree.destroy(ANN_FLAG_NOREPAINT);
    c.tree = nullptr;
    if (!args.editorOnly) benchLoad(c, saved);
    printMemory(objects, "its figures");
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parse(argc, argv, &args)) {
        std::fprintf(stderr, "usage: zwann_bench [--large] [--sizes=N,N,...] [--runs=N] [--profile | --no-profile] "
                             "[--editor]\n");
        return 2;
    }
    // The program carries the library's resources and starts the library itself.
    Z_AnnInitLibrary(GetModuleHandleW(nullptr));
    uint32_t options = 0;
    Z_AnnGetOptions(&options);

    std::printf("Zwannu benchmark: median of %s runs after one warm-up (fewer when they would take over\n"
                "%.0f s); seed 0x%08X; option word 0x%04X; object record %u bytes\n\n",
                args.runs ? std::to_string(args.runs).c_str() : "7 (3 above 20,000 objects)", Repeat{}.budget,
                unsigned(kSeed), unsigned(options), unsigned(sizeof(AnnObject)));
    printHeader();
    printMemory(0, "start-up");
    for (int n : args.sizes) runSize(n, args);
    Repeat hostile;
    hostile.runs = args.runs ? args.runs : 3;
    if (!args.editorOnly) benchHostileDraws(hostile);
    if (!haveSetPoints())
        printNote("Z_AnnSetPoints is not exported yet: polygons carry no points (lines take their ends "
                  "through Z_AnnSetRect), so they draw, save and hit nothing.");
    printKept();
    Z_AnnTermLibrary();
    return 0;
}
