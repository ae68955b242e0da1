# glyphmint.Dataset against `glyphmint-cli dataset`: item i is image i + 1,
# its pixels after PNG decoding and its labels.jsonl line parsed, for a
# spread of numbers, with random styles, title lists and another scale.
import json
import pickle

import numpy
import pytest

import glyphmint
from conftest import png_pixels, read_labels, run_cli


def cli_dataset(folder, *args):
    run_cli("dataset", *args, "--out", "d", cwd=folder)
    return read_labels(folder / "d" / "labels.jsonl")


@pytest.mark.parametrize(
    "seed, count, options, args, indices",
    [
        (11, 150, {}, [], [0, 1, 2, 36, 99, 149]),
        (5, 40, {"random_style": True}, ["--random-style"], [0, 13, 39]),
        (3, 7, {"scale": 2}, ["--scale", 2], range(7)),
    ],
)
def test_items_are_the_cli_s_images_and_labels(empty_dir, seed, count, options, args, indices):
    labels = cli_dataset(empty_dir, "--seed", seed, "--count", count, *args)
    data = glyphmint.Dataset(seed, count, **options)
    assert len(data) == count == len(labels)
    for i in indices:
        pixels, label = data[i]
        assert label == labels[i], f"label of item {i}"
        # Equal as text too, so a float where the file has an int (1.0 == 1
        # in Python) or keys in another order would show.
        assert json.dumps(label) == json.dumps(labels[i]), f"label of item {i}"
        expected = png_pixels(empty_dir / "d" / label["image"])
        assert pixels.dtype == numpy.uint8 and pixels.flags.writeable and pixels.flags.c_contiguous
        assert numpy.array_equal(pixels, expected), f"pixels of item {i}"
        assert label["number"] == i + 1


def test_titles_go_round_as_the_cli_s(empty_dir):
    titles = ["Iron Tide", "# not a comment in a list", " Two  Spaces ", "東京 Nights"]
    (empty_dir / "titles.txt").write_text("# my titles\n" + "\n".join(titles[:1] + titles[2:]) + "\n\n", encoding="utf-8")
    labels = cli_dataset(empty_dir, "--seed", 2, "--count", 5, "--titles", "titles.txt")
    from_file = glyphmint.Dataset(2, 5, titles=empty_dir / "titles.txt")
    assert from_file.titles == ["Iron Tide", " Two  Spaces ", "東京 Nights"]
    assert [json.dumps(label) for _, label in from_file] == [json.dumps(label) for label in labels]
    # The CJK title's characters name the fallback face that drew them.
    assert any(c["face"] for label in labels for word in label["words"] for c in word["chars"])
    assert [label["title"] for _, label in glyphmint.Dataset(2, 5, titles=titles)] == [titles[i % 4] for i in range(5)]


def test_indexing_is_a_sequence_s(empty_dir):
    data = glyphmint.Dataset(4, 6)
    labels = [data[i][1] for i in range(6)]
    assert data[-1][1] == labels[5] and data[-6][1] == labels[0]
    assert [label for _, label in data[1:5:2]] == [labels[1], labels[3]]
    assert [label for _, label in data[::-2]] == [labels[5], labels[3], labels[1]]
    assert data[10:] == [] and len(data[:]) == 6
    for index in (6, -7, 2**70):
        with pytest.raises(IndexError):
            data[index]
    with pytest.raises(TypeError):
        data[1.0]
    assert data[numpy.int64(2)][1] == labels[2]
    assert [label for _, label in data] == labels
    from collections.abc import Sequence
    assert isinstance(data, Sequence)


def test_items_depend_on_the_seed_and_number_alone(empty_dir):
    small, large = glyphmint.Dataset(9, 3), glyphmint.Dataset(9, 5000)
    for i in range(3):
        assert small[i][1] == large[i][1]
        assert numpy.array_equal(small[i][0], large[i][0])
    assert glyphmint.Dataset(10, 3)[1][1] != small[1][1]


def test_transform_is_applied_to_the_pixels(empty_dir):
    data = glyphmint.Dataset(4, 3, transform=lambda pixels: pixels[..., 3].sum())
    total, label = data[1]
    assert total == glyphmint.Dataset(4, 3)[1][0][..., 3].sum()
    assert label["number"] == 2


def test_a_dataset_pickles_by_its_arguments(empty_dir):
    data = glyphmint.Dataset(8, 30, scale=2, titles=["A Title", "Another"], random_style=True, transform=numpy.flipud)
    copy = pickle.loads(pickle.dumps(data))
    assert (copy.seed, copy.count, copy.scale, copy.titles, copy.random_style, copy.transform) == (
        8, 30, 2, ["A Title", "Another"], True, numpy.flipud)
    assert copy.fonts is None and copy.palette is None
    assert repr(copy) == "glyphmint.Dataset(seed=8, count=30, scale=2, random_style=True)"
    assert copy[17][1] == data[17][1]
    assert numpy.array_equal(copy[17][0], data[17][0])


def test_pixels_outlive_the_dataset(empty_dir):
    data = glyphmint.Dataset(6, 2)
    pixels, _ = data[0]
    expected = pixels.copy()
    del data
    others = [glyphmint.Dataset(7, 2)[i] for i in range(2)]
    assert numpy.array_equal(pixels, expected)
    pixels[0, 0] = [1, 2, 3, 4]  # its own buffer, free to edit
    assert others
