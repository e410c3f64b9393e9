# Thin wrappers around the README's two commands.
.PHONY: play test bench package
play:
	bash scripts/play.sh
test:
	bash scripts/test.sh
bench:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j && \
	for b in build/bench/bench_*; do $$b; done

# The Debian packages, into build-deb/packages/.
package:
	bash scripts/package.sh
