# The fuzz configuration: everything compiled here carries AddressSanitizer,
# UndefinedBehaviorSanitizer and GCC's edge and comparison hooks, which
# tests/fuzz/covbridge.cpp hands to libFuzzer.
add_compile_options(-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined
                    -fno-sanitize-recover=undefined -fsanitize-coverage=trace-pc,trace-cmp)
add_link_options(-fsanitize=address,undefined)
