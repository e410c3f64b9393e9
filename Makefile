# Thin wrappers around the README's two commands.
.PHONY: play test bench package
play:
	bash scripts/play.sh
test:
	bash scripts/test.sh
# The benchmarks in a Release build of their own, so that they never share (or reconfigure)
# the test build's folder.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF && \
	cmake --build build-bench -j && \
	for b in build-bench/bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; \
	done

# The Debian packages, into build-deb/packages/.
package:
	bash scripts/package.sh
